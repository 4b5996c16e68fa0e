/*
 * Runs the page where a user picks a country, searches its available phone numbers and orders one.
 * The constructor lays out fixed sections and watches the shop, order, registered numbers, country
 * and service availability providers; a change in one of them rebuilds the contents of the
 * sections it touches. User actions go the other way: a click starts a search, opens the country
 * sheet or the documents page, or confirms an order, and the notifiers' new state comes back
 * through the watches. A finished order is reported by the recovery panel, which leads to
 * numberOrderFinished and the next page.
 */
#include "clientcore/features/numbers/select_number_screen.h"

#include <gtkmm/spinner.h>

#include <algorithm>

#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/numbers/number_purchase_ids.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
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
#include "clientcore/features/numbers/records/countries.h"
#include "clientcore/features/numbers/state/number_order_messages.h"
#include "clientcore/features/numbers/state/registered_numbers_rules.h"
#include "clientcore/features/numbers/widgets/number_order_recovery_panel.h"
#include "clientcore/features/numbers/widgets/number_page_parts.h"
#include "clientcore/features/numbers/widgets/numbers_skeletons.h"
#include "clientcore/features/numbers/widgets/select_number_country_sheet.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kLog = "SelectNumber";

// Shows a section box only while it holds something, so that an empty one adds no spacing to the column.
void showWhenFilled(Gtk::Box& box) {
  // GTK's show_all skips a widget with this flag, so a show_all on the page cannot bring an empty
  // section back. It also stops show_all on the box itself, which is why the children are shown
  // one by one below and the box's own visibility is set apart from theirs.
  box.set_no_show_all(true);
  const std::vector<Gtk::Widget*> children = box.get_children();
  for (Gtk::Widget* child : children) child->show_all();
  box.set_visible(!children.empty());
}

}  // namespace

// The base class is built before the members, so it can still read the texts through the
// parameter; the move into texts_ comes after that. Reading the parameter later in this
// constructor would find a null pointer, so the body uses texts_.
SelectNumberScreen::SelectNumberScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                       engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->profileGetDedicatedNumber(), "numbers.selectNumber"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  // The sections are packed once, in the order they appear on the page, and renders replace only
  // what is inside them. The search fields sit in a section that no render clears, so typed digits
  // and the keyboard focus survive each change of state.
  Gtk::Box& box = column();
  box.set_spacing(16);
  box.pack_start(restorable_, Gtk::PACK_SHRINK);
  box.pack_start(notices_, Gtk::PACK_SHRINK);
  // The order journal's panel (or, when the journal cannot be opened, the line that says so).
  auto* panel = Gtk::make_managed<NumberOrderRecoveryPanel>(
      texts_, container,
      NumberOrderRecoveryPanelOptions{
          .navigator = [this]() -> engine::RootNavigator& { return routeContext().router().rootNavigator(); },
          .finished = [this](const AcknowledgedOrder& done) { numberOrderFinished(done); }});
  box.pack_start(*panel, Gtk::PACK_SHRINK);
  box.pack_start(countrySection_, Gtk::PACK_SHRINK);
  box.pack_start(searchSection_, Gtk::PACK_SHRINK);
  box.pack_start(resultsSection_, Gtk::PACK_SHRINK);
  // This has to run before the first render and before the focus call below: it creates the three
  // text fields, and both emptyResults and startSearch read them without a null check.
  buildSearchFields();

  // These watches are what keeps the page current. The render methods use ref_.read, which takes
  // the value of the moment, so a provider that a render newly depends on needs a watch here as
  // well, or the page keeps showing its old value.
  engine::watchWidget(ref_, registeredNumbersProvider, GTK_WIDGET(gobj()), [this](const auto&) { render(); });
  engine::watchWidget(ref_, rentalCountriesProvider, GTK_WIDGET(gobj()), [this](const auto&) {
    // The shop hears of the new country list before the page is drawn, because the render asks it
    // for the selected country and for the document rules that follow from that country.
    shop().countriesChanged();
    render();
  });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const auto&) { render(); });
  engine::watchWidget(ref_, numberShopProvider, GTK_WIDGET(gobj()), [this](const auto&) { render(); });
  // Progress of an order changes just the ordering card and whether the Get buttons may be
  // pressed, and both belong to the results section, so the other sections are left alone.
  engine::watchWidget(ref_, numberOrderProvider, GTK_WIDGET(gobj()),
                      [this](const auto&) { renderResults(); });
  // The order matters: show_all makes the still empty sections visible, and the render after it
  // hides those that stay empty. The other way round, the first layout would depend on flags the
  // render had already set.
  show_all();
  render();
  if (Gtk::Entry* first = startsWith_->entry()) first->grab_focus();
}

void SelectNumberScreen::buildSearchFields() {
  const AppLocalizations& t = *texts_;
  auto* filters = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* filterTitle = textLine(t.profileSelectnumberscreenAdvancedSearch());
  widgets::markHeading(*filterTitle);
  filters->pack_start(*filterTitle, Gtk::PACK_SHRINK);
  // Each entry pairs the member pointer to fill with its texts and automation id, so one loop
  // creates all three fields. The order of the entries is the order on the page.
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
    // The digit filters: any text is accepted and sent as typed; Enter in any of them searches.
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
}

NumberShopNotifier& SelectNumberScreen::shop() { return ref_.read(numberShopProvider.notifier()); }

// Returns a reference into the notifier, not a copy. Code that needs a value after a co_await,
// such as the country in openRequirements, copies it out first.
const NumberShopState& SelectNumberScreen::shopState() { return shop().state(); }

bool SelectNumberScreen::orderBlocked() { return shopState().orderBlocked(shop().selectedCountry()); }

// Tells whether an order may start at all, whatever the country: the order notifier must be ready,
// a rental slot must not be known to be missing, and the service must offer provisioning. What
// depends on the country, such as its documents, is asked separately through orderBlocked.
bool SelectNumberScreen::canOrder() {
  if (!ref_.read(numberOrderProvider).orderReady()) return false;
  const engine::AsyncValue<RegisteredNumbersData> numbers = ref_.read(registeredNumbersProvider);
  // Only a known zero stops the order. With didOrderableSlots at 0 the answer is false; at 2,
  // unset, or with the numbers not loaded yet, the decision passes on to the service availability.
  if (numbers.hasValue() && numbers.value().didOrderableSlots && *numbers.value().didOrderableSlots == 0)
    return false;
  return ref_.read(serviceAvailabilityProvider).isAvailable("number_provision");
}

std::string SelectNumberScreen::displayNumber(const AvailableNumber& number) const {
  // The form every other screen shows a number in, not a layout of the search's own.
  return PhoneNumberService::formatForDisplay(number.phoneNumber);
}

// Builds the line under a number from whatever parts are known. City "Austin" with region "TX"
// uses the combined text, "TX" alone is shown as it is, and with neither there is no place. Spaces
// around either part are dropped first, so a blank city counts as missing.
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
  // The voice-only remark is added just for a number without SMS, and only when the caller wants
  // it: the result rows do, the confirmation message does not. A number with no place but without
  // SMS still gets a line, made of the remark alone.
  if (!withVoiceOnly || number.sms) return place;
  return place ? t.selectNumberLocationVoiceOnly(*place) : t.selectNumberVoiceOnly();
}

// Offers numbers the account can still keep or restore, ahead of getting a new one. Nothing is
// restored here; a tap leads to the numbers page opened on that purchase.
void SelectNumberScreen::renderRestorable() {
  const AppLocalizations& t = *texts_;
  widgets::clear(restorable_);
  // The box is empty at this point, so this hides it. Both early returns below then leave the
  // section hidden, and it is shown again at the end once it has rows.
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

// The country part comes before the documents part because renderCountry clears countrySection_
// and renderDocuments appends to it. Calling renderDocuments alone would add a second card under
// the first.
void SelectNumberScreen::render() {
  renderRestorable();
  renderNotices();
  renderCountry();
  renderDocuments();
  countrySection_.show_all();
  // Done here and not in renderNotices, which returns early when there is nothing to say; this way
  // the section is hidden on that path too.
  showWhenFilled(notices_);
  renderResults();
}

// Shows at most one notice, the first that applies: ordering is unavailable, then the state of the
// rental slots, then a used-up limit. With didCoolingSlots at 1 and canBuyDID false, the slot
// status wins and no plans button appears. Until the registered numbers are loaded, only the first
// of the three can show.
void SelectNumberScreen::renderNotices() {
  const AppLocalizations& t = *texts_;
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
    // The button to the plans goes with the limit notices alone; the two cases above leave it out.
    plans = true;
  }
  if (!notice) return;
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

void SelectNumberScreen::renderCountry() {
  const AppLocalizations& t = *texts_;
  const std::string country = shopState().country;
  widgets::clear(countrySection_);
  auto* heading = textLine(t.profileSelectnumberscreenSelectCountry(), theme::css::kTextSecondary);
  widgets::markHeading(*heading);
  countrySection_.pack_start(*heading, Gtk::PACK_SHRINK);
  auto* choose = Gtk::make_managed<Gtk::Button>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* flag = Gtk::make_managed<Gtk::Label>(flagForCountryCode(country));
  // The flag is decoration for a screen reader, since the button's accessible name, set below,
  // already speaks the heading and the country's name together.
  widgets::hideFromAssistiveTechnology(*flag);
  row->pack_start(*flag, Gtk::PACK_SHRINK);
  const std::string name = countryName(t, country);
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
}

// Adds the documents card to the country section, or nothing when the selected country asks for
// none. It relies on renderCountry having just cleared that section.
void SelectNumberScreen::renderDocuments() {
  const AppLocalizations& t = *texts_;
  const std::optional<RentalCountry> selected = shop().selectedCountry();
  const NumberShopState& state = shopState();
  if (!state.requiresDocuments(selected)) return;
  // While the documents are being read their status is not settled, so a placeholder stands in for
  // the card and no status text is shown too early.
  if (state.readingDocuments()) {
    countrySection_.pack_start(*Gtk::make_managed<DocumentsNoticeSkeleton>(t), Gtk::PACK_SHRINK);
    return;
  }
  const std::string status = state.documentsStatusOf(selected);
  // These defaults are the card for documents not yet provided, and they stay for any status the
  // branches below do not name. The branches then take parts away: "approved" keeps a title alone,
  // "pending-approval" has a title and a banner but no button, and "declined" has a title and a
  // resubmit button but no banner.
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
  auto* docs = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* docsTitle = textLine(title);
  widgets::markHeading(*docsTitle);
  widgets::setAutomationId(*docsTitle, "numbers.selectNumber.docsTitle");
  docs->pack_start(*docsTitle, Gtk::PACK_SHRINK);
  if (banner) docs->pack_start(*textLine(*banner, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  // The list of requirements is shown only together with a button, when the user has something to
  // hand in. A country with no entry in the map still gets the button, just without the list.
  if (action) {
    if (auto list = state.requirements.find(state.country); list != state.requirements.end()) {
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

// Builds a new button for each render, so its spinner, label and sensitivity always match the
// state passed in. It is the filled, leading button normally and only outlined while ordering is
// blocked for the country, when a search can still be made but a result cannot be ordered.
Gtk::Widget* SelectNumberScreen::searchButton(bool searching) {
  const AppLocalizations& t = *texts_;
  auto* search = Gtk::make_managed<Gtk::Button>();
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (searching) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(20, 20);
    spinner->start();
    content->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    content->pack_start(*widgets::makeGlyph(widgets::Glyph::magnifyingGlass, 16), Gtk::PACK_SHRINK);
  }
  const std::string label =
      searching ? t.profileSelectNumberSearching() : t.profileSelectNumberSearchButton();
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  search->add(*content);
  search->get_style_context()->add_class(
      std::string(orderBlocked() ? theme::css::kOutlinedButton : theme::css::kFilledButton));
  widgets::setAccessibleName(*search, label);
  widgets::setAutomationId(*search, "numbers.search.button");
  search->set_sensitive(!searching);
  search->signal_clicked().connect([this] { startSearch(); });
  return search;
}

Gtk::Widget* SelectNumberScreen::emptyResults() {
  const AppLocalizations& t = *texts_;
  // Decides between two messages: with filter text the user is told to change the search, without
  // it that the country has no numbers. Fields holding only spaces count as empty here.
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
      // The fields are emptied before the search starts because startSearch takes its filters from
      // them.
      startsWith_->controller().clear();
      endsWith_->controller().clear();
      contains_->controller().clear();
      startSearch();
    });
    empty->pack_start(*clearFilters, Gtk::PACK_SHRINK);
  }
  return Gtk::make_managed<widgets::AppCard>(*empty);
}

Gtk::Widget* SelectNumberScreen::resultRows(const AvailableNumbersResponse& results) {
  const AppLocalizations& t = *texts_;
  std::vector<Gtk::Widget*> rows;
  // Worked out once for the whole list, as it does not depend on the single number. A later change
  // in the order, the slots or the availability renders the results again, and orderNumber asks
  // once more on the click.
  const bool enabled = canOrder() && !orderBlocked();
  for (const AvailableNumber& number : results.numbers) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_margin_start(16);
    row->set_margin_end(8);
    row->set_margin_top(10);
    row->set_margin_bottom(10);
    auto* lines = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    lines->pack_start(*textLine(PhoneNumberService::ltrIsolate(displayNumber(number))), Gtk::PACK_SHRINK);
    const std::optional<std::string> where = location(number, true);
    if (where) lines->pack_start(*textLine(*where, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    lines->set_hexpand(true);
    row->pack_start(*lines, Gtk::PACK_EXPAND_WIDGET);
    auto* get = styledButton(t.selectNumberRowGetButton(), theme::css::kTextButton,
                             "numbers.search.get." + number.phoneNumber);
    get->set_valign(Gtk::ALIGN_CENTER);
    get->set_sensitive(enabled);
    widgets::setAccessibleName(*get, t.selectNumberRowGetButton() + " " + displayNumber(number));
    // The handler holds its own copy of the number, since the search results it came from can be
    // replaced while the row still exists.
    get->signal_clicked().connect(
        [this, number] { engine::spawn(orderNumber(number), alive_, "order number"); });
    row->pack_start(*get, Gtk::PACK_SHRINK);
    rows.push_back(row);
  }
  return Gtk::make_managed<widgets::AppGroupedCard>(rows, 16);
}

// Rebuilds the whole section from the shop's and the order notifier's state: the search button,
// then the failure, the results and the ordering card, each when it applies. The failure and the
// results are tested independently, so both can be on the page at once.
void SelectNumberScreen::renderResults() {
  const AppLocalizations& t = *texts_;
  const NumberShopState& state = shopState();
  widgets::clear(resultsSection_);
  resultsSection_.pack_start(*searchButton(state.searching), Gtk::PACK_SHRINK);
  if (state.searchFailure) {
    // A failure that localizedOrderError has no text for falls back to the general connection
    // message, so a failed search never leaves an empty card.
    auto* error =
        textLine(localizedOrderError(state.searchFailure, t).value_or(t.commonConnectionErrorRetry()),
                 theme::css::kDangerText);
    widgets::markLiveRegion(*error);
    widgets::setAutomationId(*error, "numbers.search.error");
    resultsSection_.pack_start(*Gtk::make_managed<widgets::AppCard>(*error), Gtk::PACK_SHRINK);
  }
  if (state.results) {
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* title = textLine(t.profileSelectnumberscreenAvailableNumbers(), theme::css::kTextSecondary);
    widgets::markHeading(*title);
    title->set_hexpand(true);
    header->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
    // The count compares the numbers loaded with the total the service reported, for example 20
    // rows out of 57. It is left out for an empty list, where the card below explains the result.
    if (!state.results->numbers.empty()) {
      header->pack_start(
          *textLine(t.selectNumberScreenResultsCount(static_cast<std::int64_t>(state.results->numbers.size()),
                                                     state.results->total),
                    theme::css::kTextSecondary),
          Gtk::PACK_SHRINK);
    }
    resultsSection_.pack_start(*header, Gtk::PACK_SHRINK);
    resultsSection_.pack_start(state.results->numbers.empty() ? *emptyResults() : *resultRows(*state.results),
                               Gtk::PACK_SHRINK);
  }
  if (ref_.read(numberOrderProvider).ordering) {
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
  // The search button is already insensitive during a search, but Enter in a filter field also
  // comes here, so the check is needed to keep a second search from starting.
  if (shopState().searching) return;
  const auto optionalText = [](widgets::AppTextField* field) -> std::optional<std::string> {
    std::string text = field->text();
    // An empty field becomes "no filter" rather than a filter with an empty text.
    if (text.empty()) return std::nullopt;
    return text;
  };
  NumberSearchFilters filters{.startsWith = optionalText(startsWith_),
                              .endsWith = optionalText(endsWith_),
                              .contains = optionalText(contains_)};
  engine::spawn(shop().search(std::move(filters)), alive_, "number search");
}

engine::Task<void> SelectNumberScreen::chooseCountry() {
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  // The sheet follows the country list itself: its skeleton while the list loads, its retry after a failure.
  widgets::ModalContent content = [texts = texts_, &container = container_, selected = shopState().country](
                                      engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<SelectNumberCountrySheet>(texts, container, selected, handle);
  };
  widgets::BottomSheetOptions options{.maxHeightFactor = 0.85,
                                      .title = texts_->profileSelectnumberscreenSelectCountry()};
  engine::Task<std::optional<std::string>> choosing =
      widgets::showAppBottomSheet<std::string>(context, std::move(content), std::move(options));
  const std::optional<std::string> chosen = co_await std::move(choosing);
  // Closing the sheet without a choice gives no value, and the country and its results stay as
  // they were.
  if (chosen) shop().chooseCountry(*chosen);
}

engine::Task<void> SelectNumberScreen::openRequirements() {
  const std::string country = shopState().country;
  engine::Task<std::optional<bool>> page =
      routeContext().router().pushForResult<bool>(routes::numberRequirements(country));
  (void)co_await std::move(page);
  // The documents may have changed there: the results and the status are read again.
  engine::Task<void> refreshing = shop().documentsChanged();
  co_await std::move(refreshing);
}

// Puts together the text of the confirmation: the number, its place if known, an empty line, then
// the question. With 2 slots remaining the question names the 2; with fewer than 1, or with the
// numbers not loaded, the general question is used. The slot rule is added when the account
// reports orderable slots, even if the count is 0.
std::string SelectNumberScreen::confirmMessage(const AvailableNumber& number) {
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
  return message;
}

// Takes the number by value because the coroutine keeps running while the dialog is open, and the
// row that started it may be rebuilt in that time.
engine::Task<void> SelectNumberScreen::orderNumber(AvailableNumber number) {
  if (orderBlocked() || !canOrder()) co_return;
  const AppLocalizations& t = *texts_;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ConfirmDialog dialog{.title = t.profileSelectnumberscreenConfirmPurchase(),
                                .message = confirmMessage(number),
                                .confirmLabel = t.selectNumberGetNumberButton()};
  const bool confirmed = co_await widgets::showAppConfirmDialog(context, std::move(dialog));
  // Asked again because slots, availability or another order may have changed while the user was
  // deciding.
  if (!confirmed || !canOrder()) co_return;
  // The order is the notifier's: it lands in the journal also when this page has gone meanwhile.
  engine::Task<void> ordering = ref_.read(numberOrderProvider.notifier()).order(number.phoneNumber);
  // settle hands a failure back as an outcome instead of throwing it, so it can be shown to the
  // user here. Failures with a text of their own are shown directly; the rest go through the
  // general API error path, which also gets the log name.
  const engine::JobOutcome<void> ordered = co_await engine::settle(std::move(ordering));
  if (!ordered.failed()) co_return;
  const std::exception_ptr failure = ordered.error();
  if (const std::optional<std::string> text = localizedOrderError(failure, t)) {
    widgets::AppNotificationOverlay::show(*this, *text, true);
  } else {
    widgets::warnAndShowApiError(*this, t, failure, "Number order failed", kLog);
  }
}

// Called by the recovery panel for an order the user has acknowledged. An order that did not
// acquire a number ends here without a message or a change of page; otherwise the success message
// is followed by the first setup step still open, or by the profile.
void SelectNumberScreen::numberOrderFinished(const AcknowledgedOrder& acknowledged) {
  const NumberOrderResult& result = acknowledged.result;
  const engine::AsyncValue<BasicProfile> profile = ref_.read(profileProvider);
  if (!result.isAcquired()) return;
  widgets::AppNotificationOverlay::show(
      *this,
      texts_->selectNumberScreenPurchaseSuccessToast(
          PhoneNumberService::formatForDisplayLtr(result.request().phoneNumber())),
      false, true);
  // The choice of the next page uses the numbers held before the order, so the number just
  // acquired does not count as an earlier one. Without that list, both checks below come out false
  // and the profile's flags alone decide.
  const std::optional<RegisteredNumbersData>& before = acknowledged.numbersBefore;
  const RegisteredNumbersData* numbers = before ? &*before : nullptr;
  const BasicProfile* person = profile.hasValue() ? &profile.value() : nullptr;
  const auto any = [numbers](auto rule) {
    return numbers && std::any_of(numbers->registeredNumbers.begin(), numbers->registeredNumbers.end(), rule);
  };
  const bool outbound = any([](const ProfileRegisteredNumber& n) { return n.isOutboundEligible(); });
  // Voice recognition comes first, unless an earlier number could already make outbound calls or
  // the step is done. A profile that is not loaded counts as not done.
  if (!outbound && !(person && person->voiceRecognitionOnboardingCompleted)) {
    routeContext().router().push(routes::onboardingVoiceRecognition);
    return;
  }
  const bool rented = any([](const ProfileRegisteredNumber& n) { return n.isPurchasedDid; });
  // Reached when voice recognition needs no step. An account with one outbound-eligible number
  // that is not rented, and voicemail not completed, goes to the voicemail setup; had it rented a
  // number before, it would go straight to the profile.
  if (rented || (person && person->voicemailOnboardingCompleted)) {
    leave(std::string(routes::profile));
  } else {
    routeContext().router().push(routes::onboardingVoicemail);
  }
}

}  // namespace velmora::numbers
