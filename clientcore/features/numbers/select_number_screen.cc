#include "clientcore/features/numbers/select_number_screen.h"

#include <gtkmm/spinner.h>

#include <algorithm>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/constants/countries.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/number_purchase_ids.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/numbers/state/number_order_messages.h"
#include "clientcore/features/numbers/state/registered_numbers_rules.h"
#include "clientcore/features/numbers/widgets/number_order_recovery_panel.h"
#include "clientcore/features/numbers/widgets/numbers_skeletons.h"
#include "clientcore/features/numbers/widgets/select_number_country_sheet.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kLog = "SelectNumber";

Gtk::Label* textLine(const std::string& text, std::string_view cssClass = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  if (!cssClass.empty()) label->get_style_context()->add_class(std::string(cssClass));
  return label;
}

Gtk::Button* styledButton(const std::string& label, std::string_view style, const std::string& id) {
  auto* button = Gtk::make_managed<Gtk::Button>(label);
  button->get_style_context()->add_class(std::string(style));
  widgets::setAutomationId(*button, id);
  button->set_halign(Gtk::ALIGN_START);
  return button;
}

// Shows a section box only while it holds something, so that an empty one adds no spacing to the column.
void showWhenFilled(Gtk::Box& box) {
  box.set_no_show_all(true);
  const std::vector<Gtk::Widget*> children = box.get_children();
  for (Gtk::Widget* child : children) child->show_all();
  box.set_visible(!children.empty());
}

}  // namespace

SelectNumberScreen::SelectNumberScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                       engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->profileGetDedicatedNumber(), "numbers.selectNumber"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  const AppLocalizations& t = *texts_;
  try {
    std::shared_ptr<TransactionalRecordStorage> storage = createRecordStorage(kNumberOrderStoreName);
    auto store = std::make_shared<NumberOrderStore>(storage, container.read(apiClientProvider)->baseUrl());
    std::shared_ptr<AuthTokens> tokens = container.read(authTokensProvider);
    submission_ = std::make_shared<NumberOrderSubmission>(
        store,
        [tokens]() -> engine::Task<std::optional<std::string>> { co_return co_await tokens->getUserId(); });
  } catch (const std::exception& error) {
    devWarn("The number order journal cannot be opened; ordering stays closed", kLog, nullptr, error.what());
  }

  Gtk::Box& box = column();
  box.set_spacing(16);
  box.pack_start(restorable_, Gtk::PACK_SHRINK);
  box.pack_start(notices_, Gtk::PACK_SHRINK);
  if (submission_) {
    std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    panel_ = Gtk::make_managed<NumberOrderRecoveryPanel>(
        texts_,
        NumberOrderRecoveryPanelOptions{
            .submission = submission_,
            .navigator = [this]() -> engine::RootNavigator& {
              return routeContext().router().rootNavigator();
            },
            .order = [api](NumberOrderRequest request) { return api->orderPhoneNumber(std::move(request)); },
            .status =
                [api](NumberOrderRequest request) { return api->getNumberOrderStatus(std::move(request)); },
            .orderReady =
                [this](bool ready) {
                  orderReady_ = ready;
                  renderResults();
                },
            .finished = [this](const NumberOrderResult& result) { numberOrderFinished(result); }});
    box.pack_start(*panel_, Gtk::PACK_SHRINK);
  } else {
    box.pack_start(*textLine(t.prepaidRequestStorageUnavailable(), theme::css::kDangerText),
                   Gtk::PACK_SHRINK);
  }
  box.pack_start(countrySection_, Gtk::PACK_SHRINK);
  box.pack_start(searchSection_, Gtk::PACK_SHRINK);
  box.pack_start(resultsSection_, Gtk::PACK_SHRINK);

  // The digit filters: any text is accepted and sent as typed; Enter in any of them searches.
  auto* filters = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* filterTitle = textLine(t.profileSelectnumberscreenAdvancedSearch());
  widgets::markHeading(*filterTitle);
  filters->pack_start(*filterTitle, Gtk::PACK_SHRINK);
  const struct {
    widgets::AppTextField** field;
    std::string label;
    std::optional<std::string> hint;
    const char* id;
  } fields[] = {{&startsWith_, t.profileSelectNumberStartsWith(), std::nullopt, "numbers.search.startsWith"},
                {&endsWith_, t.profileSelectNumberEndsWith(), t.profileSelectNumberEndsWithHint(),
                 "numbers.search.endsWith"},
                {&contains_, t.profileSelectNumberContains(), t.profileSelectNumberContainsHint(),
                 "numbers.search.contains"}};
  for (const auto& field : fields) {
    // Any text is accepted and sent as typed; Enter in any of them searches.
    *field.field = Gtk::make_managed<widgets::AppTextField>(
        texts_, widgets::AppTextFieldOptions{.label = field.label,
                                             .hint = field.hint,
                                             .keyboardType = widgets::KeyboardType::number,
                                             .inputAction = widgets::InputAction::search,
                                             .onSubmitted = [this](const std::string&) { startSearch(); }});
    widgets::setAutomationId(**field.field, field.id);
    filters->pack_start(**field.field, Gtk::PACK_SHRINK);
  }
  searchSection_.pack_start(*Gtk::make_managed<widgets::AppCard>(*filters), Gtk::PACK_SHRINK);

  engine::watchWidget(ref_, registeredNumbersProvider, GTK_WIDGET(gobj()), [this](const auto&) { render(); });
  engine::watchWidget(ref_, rentalCountriesProvider, GTK_WIDGET(gobj()), [this](const auto&) {
    if (requiresDocuments()) engine::spawn(loadRequirements(country_), alive_, "number requirements");
    render();
  });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const auto&) { render(); });
  show_all();
  render();
  if (Gtk::Entry* first = startsWith_->entry()) first->grab_focus();
}

std::optional<RentalCountry> SelectNumberScreen::selectedCountry() const {
  const engine::AsyncValue<std::vector<RentalCountry>> countries = ref_.read(rentalCountriesProvider);
  if (!countries.hasValue()) return std::nullopt;
  for (const RentalCountry& c : countries.value()) {
    if (c.code == country_) return c;
  }
  return std::nullopt;
}

bool SelectNumberScreen::requiresDocuments() const {
  const std::optional<RentalCountry> country = selectedCountry();
  return (country && country->requiresDocuments) || (results_ && results_->requiresDocuments);
}

std::string SelectNumberScreen::documentsStatus() const {
  if (auto cached = documentsStatus_.find(country_);
      cached != documentsStatus_.end() && !cached->second.empty())
    return cached->second;
  if (results_ && !results_->documentsStatus.empty()) return results_->documentsStatus;
  if (const std::optional<RentalCountry> country = selectedCountry()) return country->documentsStatus;
  return "";
}

bool SelectNumberScreen::orderBlocked() const {
  return requiresDocuments() && documentsStatus() != "approved";
}

bool SelectNumberScreen::canOrder() const {
  if (!submission_ || !orderReady_ || ordering_) return false;
  if (submission_->pendingRequest() || submission_->lastError()) return false;
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  if (numbers.hasValue() && numbers.value().didOrderableSlots && *numbers.value().didOrderableSlots == 0)
    return false;
  return ref_.read(serviceAvailabilityProvider).isAvailable("number_provision");
}

std::string SelectNumberScreen::displayNumber(const AvailableNumber& number) const {
  // The form every other screen shows a number in, not a layout of the search's own.
  return PhoneNumberService::formatForDisplay(number.phoneNumber);
}

std::optional<std::string> SelectNumberScreen::location(const AvailableNumber& number,
                                                        bool withVoiceOnly) const {
  const AppLocalizations& t = *texts_;
  const std::string city = utils::trimmedCopy(number.city);
  const std::string region = utils::trimmedCopy(number.region);
  std::optional<std::string> place;
  if (!city.empty() && !region.empty()) {
    place = t.selectNumberLocation(city, region);
  } else if (!city.empty() || !region.empty()) {
    place = city.empty() ? region : city;
  }
  if (!withVoiceOnly || number.sms) return place;
  return place ? t.selectNumberLocationVoiceOnly(*place) : t.selectNumberVoiceOnly();
}

void SelectNumberScreen::renderRestorable() {
  const AppLocalizations& t = *texts_;
  widgets::clear(restorable_);
  showWhenFilled(restorable_);
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  if (!numbers.hasValue()) return;
  const std::vector<RestorableNumber> held = restorableNumbers(numbers.value());
  if (held.empty()) return;
  widgets::setAutomationId(restorable_, "numbers.selectNumber.restorable");
  restorable_.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.profileYourRegisteredNumbers(),
                                                                       nullptr, widgets::Insets{0, 0, 0, 8}),
                         Gtk::PACK_SHRINK);
  std::vector<Gtk::Widget*> rows;
  for (const RestorableNumber& number : held) {
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        t,
        widgets::AppListTileOptions{.icon = widgets::Glyph::clockCounterClockwise,
                                    .title = PhoneNumberService::ltrIsolate(number.display),
                                    .subtitle = number.keep ? t.rentalKeepNumber() : t.rentalRestoreNumber(),
                                    .chevron = true,
                                    // The profile's numbers page on that purchase, in place of this page.
                                    .onTap = [this, id = number.purchaseId] {
                                      routeContext().router().replace(numberPurchaseLocation(id));
                                    }});
    widgets::setAutomationId(*row, "numbers.selectNumber.restorable." + number.purchaseId);
    rows.push_back(row);
  }
  restorable_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, 60), Gtk::PACK_SHRINK);
  showWhenFilled(restorable_);
}

void SelectNumberScreen::render() {
  const AppLocalizations& t = *texts_;
  renderRestorable();
  widgets::clear(notices_);
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  std::optional<std::string> notice;
  bool plans = false;
  if (!ref_.read(serviceAvailabilityProvider).isAvailable("number_provision")) {
    notice = t.selectNumberOrderingUnavailable();
  } else if (numbers.hasValue() &&
             (numbers.value().didCoolingSlots > 0 || numbers.value().didPurchaseUnavailable)) {
    notice = numberRentalSlotStatus(t, numbers.value());
  } else if (numbers.hasValue() && !numbers.value().canBuyDID()) {
    notice = numbers.value().attemptLimitedThisMonth() ? t.selectNumberScreenErrorMonthlyAttemptLimit()
                                                       : t.selectNumberScreenErrorNumberLimit();
    plans = true;
  }
  if (notice) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    auto* text = textLine(*notice);
    widgets::setAutomationId(*text, "numbers.selectNumber.notice");
    body->pack_start(*text, Gtk::PACK_SHRINK);
    if (plans) {
      auto* view = styledButton(t.prepaidViewPlans(), theme::css::kTextButton, "numbers.selectNumber.plans");
      view->signal_clicked().connect([this] { routeContext().router().push(routes::profileTab(1)); });
      body->pack_start(*view, Gtk::PACK_SHRINK);
    }
    notices_.pack_start(*Gtk::make_managed<widgets::AppCard>(*body), Gtk::PACK_SHRINK);
  }

  widgets::clear(countrySection_);
  auto* heading = textLine(t.profileSelectnumberscreenSelectCountry(), theme::css::kTextSecondary);
  widgets::markHeading(*heading);
  countrySection_.pack_start(*heading, Gtk::PACK_SHRINK);
  auto* choose = Gtk::make_managed<Gtk::Button>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* flag = Gtk::make_managed<Gtk::Label>(flagForCountryCode(country_));
  widgets::hideFromAssistiveTechnology(*flag);
  row->pack_start(*flag, Gtk::PACK_SHRINK);
  const std::string name = countryName(t, country_);
  auto* nameLabel = textLine(name);
  nameLabel->set_hexpand(true);
  row->pack_start(*nameLabel, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*widgets::makeGlyph(widgets::Glyph::caretRight, 16), Gtk::PACK_SHRINK);
  choose->add(*row);
  choose->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
  widgets::setAccessibleName(*choose, t.profileSelectnumberscreenSelectCountry() + ": " + name);
  widgets::setAutomationId(*choose, "numbers.selectNumber.country");
  choose->signal_clicked().connect([this] { engine::spawn(chooseCountry(), alive_, "choose country"); });
  countrySection_.pack_start(*choose, Gtk::PACK_SHRINK);

  if (requiresDocuments()) {
    const std::string status = documentsStatus();
    std::string title = t.selectNumberScreenDocsRequiredTitle();
    std::optional<std::string> banner = t.selectNumberScreenDocsRequiredBanner();
    std::optional<std::string> action = t.selectNumberScreenDocsProvideButton();
    if (status == "approved") {
      title = t.selectNumberScreenDocsApprovedTitle();
      banner.reset();
      action.reset();
    } else if (status == "pending-approval" || status == "unapproved") {
      title = t.selectNumberScreenDocsInReviewTitle();
      banner = t.selectNumberScreenDocsPendingBanner();
      action.reset();
    } else if (status == "expired" || status == "declined") {
      title = status == "expired" ? t.selectNumberScreenDocsExpiredTitle()
                                  : t.selectNumberScreenDocsDeclinedTitle();
      banner.reset();
      action = t.selectNumberScreenDocsResubmitButton();
    }
    if (docsReads_.count(country_)) {
      countrySection_.pack_start(*Gtk::make_managed<DocumentsNoticeSkeleton>(t), Gtk::PACK_SHRINK);
      countrySection_.show_all();
      showWhenFilled(notices_);
      renderResults();
      return;
    }
    auto* docs = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    auto* docsTitle = textLine(title);
    widgets::markHeading(*docsTitle);
    widgets::setAutomationId(*docsTitle, "numbers.selectNumber.docsTitle");
    docs->pack_start(*docsTitle, Gtk::PACK_SHRINK);
    if (banner) docs->pack_start(*textLine(*banner, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    if (action) {
      if (auto list = requirements_.find(country_); list != requirements_.end()) {
        for (const NumberRequirement& requirement : list->second) {
          docs->pack_start(*textLine("\u2022  " + requirement.name), Gtk::PACK_SHRINK);
        }
      }
      auto* add = styledButton(*action, theme::css::kFilledButton, "numbers.selectNumber.addDocuments");
      add->signal_clicked().connect(
          [this] { engine::spawn(openRequirements(), alive_, "number requirements page"); });
      docs->pack_start(*add, Gtk::PACK_SHRINK);
    }
    countrySection_.pack_start(*Gtk::make_managed<widgets::AppCard>(*docs), Gtk::PACK_SHRINK);
  }
  countrySection_.show_all();
  showWhenFilled(notices_);
  renderResults();
}

void SelectNumberScreen::renderResults() {
  const AppLocalizations& t = *texts_;
  widgets::clear(resultsSection_);
  auto* search = Gtk::make_managed<Gtk::Button>();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (searching_) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(20, 20);
    spinner->start();
    content->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    content->pack_start(*widgets::makeGlyph(widgets::Glyph::magnifyingGlass, 16), Gtk::PACK_SHRINK);
  }
  const std::string label =
      searching_ ? t.profileSelectNumberSearching() : t.profileSelectNumberSearchButton();
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  search->add(*content);
  search->get_style_context()->add_class(
      std::string(orderBlocked() ? theme::css::kOutlinedButton : theme::css::kFilledButton));
  widgets::setAccessibleName(*search, label);
  widgets::setAutomationId(*search, "numbers.search.button");
  search->set_sensitive(!searching_);
  search->signal_clicked().connect([this] { startSearch(); });
  resultsSection_.pack_start(*search, Gtk::PACK_SHRINK);

  if (searchError_) {
    auto* error = textLine(*searchError_, theme::css::kDangerText);
    widgets::markLiveRegion(*error);
    widgets::setAutomationId(*error, "numbers.search.error");
    resultsSection_.pack_start(*Gtk::make_managed<widgets::AppCard>(*error), Gtk::PACK_SHRINK);
  }
  if (results_) {
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* title = textLine(t.profileSelectnumberscreenAvailableNumbers(), theme::css::kTextSecondary);
    widgets::markHeading(*title);
    title->set_hexpand(true);
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    if (!results_->numbers.empty()) {
      header->pack_start(*textLine(t.selectNumberScreenResultsCount(
                                       static_cast<std::int64_t>(results_->numbers.size()), results_->total),
                                   theme::css::kTextSecondary),
                         Gtk::PACK_SHRINK);
    }
    resultsSection_.pack_start(*header, Gtk::PACK_SHRINK);
    if (results_->numbers.empty()) {
      const bool filtered = !utils::trimmedCopy(startsWith_->text()).empty() ||
                            !utils::trimmedCopy(endsWith_->text()).empty() ||
                            !utils::trimmedCopy(contains_->text()).empty();
      auto* empty = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      empty->pack_start(*textLine(filtered ? t.profileSelectnumberscreenNoNumbersFound()
                                           : t.selectNumberNoNumbersInCountryTitle()),
                        Gtk::PACK_SHRINK);
      empty->pack_start(*textLine(filtered ? t.profileSelectnumberscreenTryAdjustingYourSearchCriter()
                                           : t.selectNumberNoNumbersInCountry(),
                                  theme::css::kTextSecondary),
                        Gtk::PACK_SHRINK);
      if (filtered) {
        auto* clearFilters =
            styledButton(t.commonClearFilters(), theme::css::kTextButton, "numbers.search.clear");
        clearFilters->signal_clicked().connect([this] {
          startsWith_->controller().clear();
          endsWith_->controller().clear();
          contains_->controller().clear();
          startSearch();
        });
        empty->pack_start(*clearFilters, Gtk::PACK_SHRINK);
      }
      resultsSection_.pack_start(*Gtk::make_managed<widgets::AppCard>(*empty), Gtk::PACK_SHRINK);
    } else {
      std::vector<Gtk::Widget*> rows;
      const bool enabled = canOrder() && !orderBlocked();
      for (const AvailableNumber& number : results_->numbers) {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
        row->set_margin_start(16);
        row->set_margin_end(8);
        row->set_margin_top(10);
        row->set_margin_bottom(10);
        auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        auto* shown = textLine(PhoneNumberService::ltrIsolate(displayNumber(number)));
        lines->pack_start(*shown, Gtk::PACK_SHRINK);
        const std::optional<std::string> where = location(number, true);
        if (where) lines->pack_start(*textLine(*where, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
        lines->set_hexpand(true);
        row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
        auto* get = styledButton(t.selectNumberRowGetButton(), theme::css::kTextButton,
                                 "numbers.search.get." + number.phoneNumber);
        get->set_valign(Gtk::ALIGN_CENTER);
        get->set_sensitive(enabled);
        widgets::setAccessibleName(*get, t.selectNumberRowGetButton() + " " + displayNumber(number));
        get->signal_clicked().connect(
            [this, number] { engine::spawn(orderNumber(number), alive_, "order number"); });
        row->pack_start(*get, Gtk::PACK_SHRINK);
        rows.push_back(row);
      }
      resultsSection_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, 16), Gtk::PACK_SHRINK);
    }
  }
  if (ordering_) {
    auto* overlay = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    overlay->pack_start(*spinner, Gtk::PACK_SHRINK);
    auto* text = textLine(t.profileSelectnumberscreenOrderingNumber());
    text->set_xalign(0.5);
    widgets::markLiveRegion(*text);
    overlay->pack_start(*text, Gtk::PACK_SHRINK);
    widgets::setAutomationId(*overlay, "numbers.selectNumber.ordering");
    resultsSection_.pack_start(*Gtk::make_managed<widgets::AppCard>(*overlay), Gtk::PACK_SHRINK);
  }
  resultsSection_.show_all();
}

void SelectNumberScreen::startSearch() {
  if (searching_) return;
  engine::spawn(searchNumbers(), alive_, "number search");
}

engine::Task<void> SelectNumberScreen::searchNumbers() {
  const std::string country = country_;
  searching_ = true;
  searchError_.reset();
  renderResults();
  auto optionalText = [](widgets::AppTextField* field) -> std::optional<std::string> {
    std::string text = field->text();
    if (text.empty()) return std::nullopt;
    return text;
  };
  std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
  engine::Task<nlohmann::json> asking = api->searchAvailableNumbers(
      optionalText(contains_), country, optionalText(endsWith_), optionalText(startsWith_));
  engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(asking));
  std::optional<AvailableNumbersResponse> answer;
  std::exception_ptr failure = outcome.error();
  if (!outcome.failed()) {
    try {
      answer = AvailableNumbersResponse::fromJson(outcome.value());
    } catch (...) {
      failure = std::current_exception();
    }
  }
  searching_ = false;
  if (country == country_) {
    if (answer) {
      results_ = std::move(answer);
    } else {
      if (orderErrorCode(failure) == "did_slot_cooldown") container_.invalidate(registeredNumbersProvider);
      bool signedOut = false;
      try {
        std::rethrow_exception(failure);
      } catch (const engine::http::HttpError& error) {
        signedOut = error.statusCode() == 401;
      } catch (...) {
      }
      devWarn("Number search failed", kLog, nullptr, engine::describeException(failure));
      if (!signedOut) {
        searchError_ = localizedOrderError(failure, *texts_).value_or(texts_->commonConnectionErrorRetry());
      }
    }
  }
  render();
  if (results_ && results_->requiresDocuments && country == country_) {
    engine::Task<void> loading = loadRequirements(country);
    co_await std::move(loading);
  }
}

void SelectNumberScreen::docsReadStarted(const std::string& country) { ++docsReads_[country]; }

void SelectNumberScreen::docsReadFinished(const std::string& country) {
  const auto found = docsReads_.find(country);
  if (found == docsReads_.end()) return;
  if (found->second <= 1) {
    docsReads_.erase(found);
  } else {
    --found->second;
  }
}

engine::Task<void> SelectNumberScreen::loadRequirements(std::string country) {
  if (requirements_.count(country)) co_return;
  docsReadStarted(country);
  if (country == country_) render();
  std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
  engine::Task<nlohmann::json> asking = api->getNumberRequirements(country);
  engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(asking));
  if (!outcome.failed()) {
    try {
      requirements_[country] = NumberRequirement::listFromJson(outcome.value());
    } catch (const std::exception& error) {
      // Not cached: a later call reads them again.
      devWarn("Number requirements not read", kLog, nullptr, error.what());
    }
  }
  docsReadFinished(country);
  if (country == country_) render();
}

engine::Task<void> SelectNumberScreen::chooseCountry() {
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  // The sheet follows the country list itself: its skeleton while the list loads, its retry after a failure.
  widgets::ModalContent content = [texts = texts_, &container = container_,
                                   selected = country_](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<SelectNumberCountrySheet>(texts, container, selected, handle);
  };
  widgets::BottomSheetOptions options{.maxHeightFactor = 0.85,
                                      .title = texts_->profileSelectnumberscreenSelectCountry()};
  engine::Task<std::optional<std::string>> choosing =
      widgets::showAppBottomSheet<std::string>(context, std::move(content), std::move(options));
  const std::optional<std::string> chosen = co_await std::move(choosing);
  if (!chosen || *chosen == country_) co_return;
  country_ = *chosen;
  results_.reset();
  searchError_.reset();
  if (requiresDocuments()) {
    engine::spawn(loadRequirements(country_), alive_, "number requirements");
    if (documentsStatus() != "approved")
      engine::spawn(refreshDocsStatus(country_, true), alive_, "documents status");
  }
  render();
}

engine::Task<void> SelectNumberScreen::openRequirements() {
  const std::string country = country_;
  engine::Task<std::optional<bool>> page =
      routeContext().router().pushForResult<bool>(routes::numberRequirements(country));
  (void)co_await std::move(page);
  // The documents may have changed there: the results and the status are read again.
  results_.reset();
  container_.invalidate(rentalCountriesProvider);
  render();
  engine::Task<void> refreshing = refreshDocsStatus(country);
  co_await std::move(refreshing);
}

engine::Task<void> SelectNumberScreen::refreshDocsStatus(std::string country, bool settling) {
  if (settling) docsReadStarted(country);
  std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
  engine::Task<nlohmann::json> asking = api->getRequirementGroupStatus(country);
  engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(asking));
  if (!outcome.failed() && outcome.value().is_object()) {
    const auto status = outcome.value().find("status");
    if (status != outcome.value().end() && status->is_string() && !status->get<std::string>().empty())
      documentsStatus_[country] = status->get<std::string>();
  }
  if (settling) docsReadFinished(country);
  if (country == country_) render();
}

engine::Task<void> SelectNumberScreen::orderNumber(AvailableNumber number) {
  if (orderBlocked() || !canOrder()) co_return;
  const AppLocalizations& t = *texts_;
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  std::string message = PhoneNumberService::ltrIsolate(displayNumber(number));
  if (const std::optional<std::string> where = location(number, false)) message += "\n" + *where;
  const RegisteredNumbersData* known = numbers.hasValue() ? &numbers.value() : nullptr;
  message += "\n\n";
  message += !known || known->remainingDIDSlots() < 1
                 ? t.profileSelectnumberscreenAreYouSureYouWantToPurchaseT()
                 : t.selectNumberConfirmSlots(known->remainingDIDSlots());
  if (known && known->didOrderableSlots) message += "\n" + t.numberRentalSlotRule();
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ConfirmDialog dialog{.title = t.profileSelectnumberscreenConfirmPurchase(),
                                .message = message,
                                .confirmLabel = t.selectNumberGetNumberButton()};
  const bool confirmed = co_await widgets::showAppConfirmDialog(context, std::move(dialog));
  if (!confirmed || !canOrder()) co_return;
  ordering_ = true;
  renderResults();
  std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
  engine::Task<NumberOrderResult> sending = submission_->submit(
      [api](NumberOrderRequest request) { return api->orderPhoneNumber(std::move(request)); },
      number.phoneNumber);
  engine::JobOutcome<NumberOrderResult> outcome = co_await engine::settle(std::move(sending));
  if (outcome.failed()) {
    if (const std::optional<std::string> text = localizedOrderError(outcome.error(), t)) {
      widgets::AppNotificationOverlay::show(*this, *text, true);
    } else {
      widgets::warnAndShowApiError(*this, t, outcome.error(), "Number order failed", kLog);
    }
    const std::optional<std::string> code = orderErrorCode(outcome.error());
    if (code == "REGULATORY_REQUIREMENTS_NOT_MET" || code == "did_slot_cooldown")
      container_.invalidate(registeredNumbersProvider);
  }
  ordering_ = false;
  if (panel_) panel_->refresh();
  renderResults();
}

void SelectNumberScreen::numberOrderFinished(const NumberOrderResult& result) {
  // What the account had before this number, for the next step below.
  const engine::AsyncValue<RegisteredNumbersData> before = ref_.read(registeredNumbersProvider);
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  container_.invalidate(registeredNumbersProvider);
  if (!result.isAcquired()) return;
  widgets::AppNotificationOverlay::show(
      *this,
      texts_->selectNumberScreenPurchaseSuccessToast(
          PhoneNumberService::formatForDisplayLtr(result.request().phoneNumber())),
      false, true);
  const RegisteredNumbersData* numbers = before.hasValue() ? &before.value() : nullptr;
  const BasicProfile* person = profile.hasValue() ? &profile.value() : nullptr;
  const auto any = [numbers](auto rule) {
    return numbers && std::any_of(numbers->registeredNumbers.begin(), numbers->registeredNumbers.end(), rule);
  };
  const bool outbound = any([](const ProfileRegisteredNumber& n) { return n.isOutboundEligible(); });
  if (!outbound && !(person && person->voiceRecognitionOnboardingCompleted)) {
    routeContext().router().push(routes::onboardingVoiceRecognition);
    return;
  }
  const bool rented = any([](const ProfileRegisteredNumber& n) { return n.isPurchasedDid; });
  if (rented || (person && person->voicemailOnboardingCompleted)) {
    leave(std::string(routes::profile));
  } else {
    routeContext().router().push(routes::onboardingVoicemail);
  }
}

}  // namespace velmora::numbers
