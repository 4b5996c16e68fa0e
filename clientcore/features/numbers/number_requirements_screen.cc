#include "clientcore/features/numbers/number_requirements_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>

#include <algorithm>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/constants/countries.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/numbers/widgets/number_requirements_address_sheet.h"
#include "clientcore/features/numbers/widgets/numbers_skeletons.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kLog = "NumberRequirements";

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

bool unauthorized(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const engine::http::HttpError& http) {
    return http.statusCode() == 401;
  } catch (...) {
  }
  return false;
}

}  // namespace

NumberRequirementsScreen::NumberRequirementsScreen(std::shared_ptr<const AppLocalizations> texts,
                                                   RouteContext context, engine::ProviderContainer& container,
                                                   std::string country)
    : SettingsPage(*texts, context, texts->numberRequirementsScreenTitle(), "numbers.requirements"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      country_(std::move(country)) {
  std::shared_ptr<TransactionalRecordStorage> storage = createRecordStorage(kRegulatoryStoreName);
  auto store =
      std::make_shared<RegulatorySubmissionStore>(storage, container.read(apiClientProvider)->baseUrl());
  std::shared_ptr<AuthTokens> tokens = container.read(authTokensProvider);
  submission_ = std::make_shared<RegulatorySubmission>(
      store,
      [tokens]() -> engine::Task<std::optional<std::string>> { co_return co_await tokens->getUserId(); },
      country_);
  column().set_spacing(12);
  show_all();
  render();
  engine::spawn(loadSubmission(), alive_, "regulatory journal");
  engine::spawn(loadRequirements(), alive_, "number requirements");
}

bool NumberRequirementsScreen::canEdit() const {
  return !busy_ && !loadingSubmission_ && !submission_->pendingRequest() && !submission_->lastError();
}

bool NumberRequirementsScreen::collected(const NumberRequirement& requirement) const {
  if (!requirement.isText()) {
    auto found = values_.find(requirement.id);
    return found != values_.end() && !found->second.empty();
  }
  auto field = fields_.find(requirement.id);
  return field != fields_.end() &&
         requirement.acceptsText(utils::trimmedCopy(field->second->get_text().raw()));
}

engine::Task<void> NumberRequirementsScreen::loadSubmission() {
  loadingSubmission_ = true;
  render();
  engine::Task<void> loading = submission_->load();
  (void)co_await engine::settle(std::move(loading));
  loadingSubmission_ = false;
  render();
}

engine::Task<void> NumberRequirementsScreen::loadRequirements() {
  std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
  engine::Task<nlohmann::json> asking = api->getNumberRequirements(country_);
  engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(asking));
  if (outcome.failed()) {
    if (!unauthorized(outcome.error())) loadError_ = outcome.error();
  } else {
    try {
      requirements_ = NumberRequirement::listFromJson(outcome.value());
      loadError_ = nullptr;
    } catch (...) {
      // A member of the wrong type: the list cannot be trusted, so the retry view stands instead.
      loadError_ = std::current_exception();
      devWarn("Number requirements not read", kLog, nullptr, engine::describeException(loadError_));
    }
  }
  render();
}

engine::Task<void> NumberRequirementsScreen::upload(std::string requirementId) {
  if (!canEdit() || uploading_) co_return;
  const AppLocalizations& t = *texts_;
  std::shared_ptr<engine::platform::FileSelector> files = ref_.read(fileSelectorProvider);
  if (!files) {
    devWarn("No file dialog on this desktop; the document cannot be chosen", kLog);
    widgets::AppNotificationOverlay::show(*this, t.numberRequirementsUploadFailed(), true);
    co_return;
  }
  engine::platform::FileDialogRequest request{
      .title = t.numberRequirementsUploadButton(),
      .acceptLabel = t.numberRequirementsUploadButton(),
      .filters = {{.label = t.numberRequirementsFileTypes(),
                   .patterns = {"*.pdf", "*.jpg", "*.jpeg", "*.png", "*.PDF", "*.JPG", "*.JPEG", "*.PNG"},
                   .mimeTypes = {"application/pdf", "image/jpeg", "image/png"}}}};
  engine::Task<std::optional<std::string>> choosing = files->openFile(request);
  engine::JobOutcome<std::optional<std::string>> chosen = co_await engine::settle(std::move(choosing));
  if (chosen.failed()) {
    devWarn("The file dialog could not be shown", kLog, nullptr, engine::describeException(chosen.error()));
    widgets::AppNotificationOverlay::show(*this, t.numberRequirementsUploadFailed(), true);
    co_return;
  }
  const std::optional<std::string> path = chosen.value();
  if (!path) co_return;
  uploading_ = requirementId;
  render();
  std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
  engine::Task<nlohmann::json> uploading = api->uploadRegulatoryDocument(*path);
  engine::JobOutcome<nlohmann::json> outcome = co_await engine::settle(std::move(uploading));
  uploading_.reset();
  if (outcome.failed()) {
    // The requirement keeps the document it had.
    widgets::showApiErrorNotification(*this, t, outcome.error(),
                                      {.fallbackMessage = t.numberRequirementsUploadFailed()});
  } else {
    const nlohmann::json& body = outcome.value();
    const auto id = body.is_object() ? body.find("document_id") : body.end();
    if (body.is_object() && id != body.end() && id->is_string() && !id->get<std::string>().empty()) {
      values_[requirementId] = id->get<std::string>();
      const std::size_t slash = path->find_last_of('/');
      fileNames_[requirementId] = slash == std::string::npos ? *path : path->substr(slash + 1);
    } else {
      widgets::AppNotificationOverlay::show(*this, t.numberRequirementsUploadFailed(), true);
    }
  }
  render();
}

engine::Task<void> NumberRequirementsScreen::openAddressForm(std::string requirementId) {
  if (!canEdit()) co_return;
  const widgets::ModalContext context{routeContext().router().rootNavigator(), texts_, *this};
  widgets::ModalContent content = [texts = texts_, api = ref_.read(apiClientProvider),
                                   country = country_](engine::DialogHandle handle) -> Gtk::Widget* {
    return Gtk::make_managed<NumberRequirementsAddressSheet>(texts, api, country, handle);
  };
  widgets::BottomSheetOptions options{.maxHeightFactor = 0.9,
                                      .title = texts_->inboundAgentFieldBusinessAddress()};
  engine::Task<std::optional<std::string>> asking =
      widgets::showAppBottomSheet<std::string>(context, std::move(content), std::move(options));
  const std::optional<std::string> id = co_await std::move(asking);
  if (!id || id->empty()) co_return;
  values_[requirementId] = *id;
  render();
}

engine::Task<void> NumberRequirementsScreen::submit() {
  if (!canEdit() || !requirements_) co_return;
  bool all = !requirements_->empty();
  for (const NumberRequirement& requirement : *requirements_) {
    if (requirement.isText()) {
      auto field = fields_.find(requirement.id);
      values_[requirement.id] =
          field == fields_.end() ? "" : utils::trimmedCopy(field->second->get_text().raw());
    }
    all = all && collected(requirement);
  }
  if (!all) {
    showMissing_ = true;
    render();
    reveal_.run([this] { return cardOf(firstMissingId()); },
                [this](bool placed) { revealFirstMissing(placed); });
    co_return;
  }
  std::vector<nlohmann::json> values;
  for (const NumberRequirement& requirement : *requirements_) {
    values.push_back({{"requirement_id", requirement.id}, {"field_value", values_[requirement.id]}});
  }
  busy_ = true;
  render();
  std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
  engine::Task<RegulatoryResult> sending = submission_->submit(
      std::move(values), [api](RegulatoryRequest request, std::vector<nlohmann::json> form) {
        return api->createRequirementGroup(std::move(request), std::move(form));
      });
  engine::JobOutcome<RegulatoryResult> outcome = co_await engine::settle(std::move(sending));
  if (outcome.failed())
    widgets::warnAndShowApiError(*this, *texts_, outcome.error(), "Documents not sent", kLog);
  busy_ = false;
  render();
}

engine::Task<void> NumberRequirementsScreen::recover(std::function<engine::Task<void>()> action) {
  if (busy_ || loadingSubmission_) co_return;
  busy_ = true;
  render();
  // A failure is the submission's last error, which the panel shows.
  (void)co_await engine::settle(action);
  busy_ = false;
  if (leaving_) {
    // An acknowledged completed review ends the page; nothing of it is touched after this.
    leave();
    co_return;
  }
  render();
}

std::optional<std::string> NumberRequirementsScreen::firstMissingId() const {
  if (!requirements_) return std::nullopt;
  const auto missing = std::find_if(requirements_->begin(), requirements_->end(),
                                    [this](const NumberRequirement& r) { return !collected(r); });
  if (missing == requirements_->end()) return std::nullopt;
  return missing->id;
}

Gtk::Widget* NumberRequirementsScreen::cardOf(const std::optional<std::string>& id) const {
  const auto card = id ? cards_.find(*id) : cards_.end();
  return card == cards_.end() ? nullptr : card->second;
}

void NumberRequirementsScreen::revealFirstMissing(bool placed) {
  const std::optional<std::string> id = firstMissingId();
  Gtk::Widget* card = cardOf(id);
  if (!card) return;
  if (const auto control = controls_.find(*id);
      control != controls_.end() && control->second->get_sensitive()) {
    control->second->grab_focus();
  }
  auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(card->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
  Gtk::Widget* content = scrolled ? scrolled->get_child() : nullptr;
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(content)) content = viewport->get_child();
  int x = 0, top = 0;
  if (!placed || !content || !card->translate_coordinates(*content, 0, 0, x, top)) return;
  Glib::RefPtr<Gtk::Adjustment> adjustment = scrolled->get_vadjustment();
  // The page header stands above the scrolling column, so no content lies under it.
  const double offset =
      requirementCardScrollOffset(top, card->get_allocated_height(), adjustment->get_page_size(), 0);
  scrollFrom_ = adjustment->get_value();
  scrollTo_ =
      std::clamp(offset, adjustment->get_lower(),
                 std::max(adjustment->get_lower(), adjustment->get_upper() - adjustment->get_page_size()));
  scroll_ = std::make_unique<widgets::Motion>(
      *this, widgets::Curve::easeOutCubic,
      [this, adjustment](double t) { adjustment->set_value(scrollFrom_ + (scrollTo_ - scrollFrom_) * t); });
  scroll_->run(1, theme::motionDuration(*this));
}

void NumberRequirementsScreen::renderPanel(Gtk::Box& box) {
  const AppLocalizations& t = *texts_;
  const RegulatorySubmission& s = *submission_;
  if (!s.pendingRequest() && !s.lastError()) return;
  const bool enabled = !busy_ && !loadingSubmission_;
  const std::optional<RegulatoryResult>& result = s.heldResult();
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* title = textLine(t.regulatoryRecoveryTitle());
  widgets::markHeading(*title);
  body->pack_start(*title, Gtk::PACK_SHRINK);
  std::string status = t.regulatoryRecoveryPending();
  if (result && result->isTerminal()) {
    status = t.regulatoryRecoveryComplete();
  } else if (result && result->canResume()) {
    status = t.regulatoryRecoveryReady();
  }
  auto* statusLine = textLine(status);
  widgets::setAutomationId(*statusLine, "numbers.regulatoryRecovery.status");
  body->pack_start(*statusLine, Gtk::PACK_SHRINK);
  if (s.lastError()) {
    auto* error = textLine(t.regulatoryRecoveryError(), theme::css::kDangerText);
    widgets::markLiveRegion(*error);
    body->pack_start(*error, Gtk::PACK_SHRINK);
  }
  auto* buttons = Gtk::make_managed<widgets::WrapBox>(8, 8);
  auto add = [&](const std::string& label, const char* id, std::function<engine::Task<void>()> action) {
    auto* b = styledButton(label, theme::css::kTextButton, std::string("numbers.regulatoryRecovery.") + id);
    b->set_sensitive(enabled);
    b->signal_clicked().connect(
        [this, action] { engine::spawn(recover(action), alive_, "regulatory recovery"); });
    buttons->add(*b);
  };
  std::shared_ptr<ApiClient> api = ref_.read(apiClientProvider);
  std::shared_ptr<RegulatorySubmission> sub = submission_;
  const bool open = !result || !result->isTerminal();
  if (!s.pendingRequest()) {
    auto* reload =
        styledButton(t.commonRetry(), theme::css::kTextButton, "numbers.regulatoryRecovery.reload");
    reload->set_sensitive(enabled);
    reload->signal_clicked().connect(
        [this] { engine::spawn(loadSubmission(), alive_, "regulatory journal"); });
    buttons->add(*reload);
  }
  if (s.pendingRequest() && open) {
    add(t.regulatoryRecoveryCheck(), "check", [sub, api]() -> engine::Task<void> {
      engine::Task<std::optional<RegulatoryResult>> checking =
          sub->check([api](RegulatoryRequest r) { return api->getRegulatorySubmission(std::move(r)); });
      co_await std::move(checking);
    });
  }
  if (s.canRetryOriginal() && open) {
    add(t.regulatoryRecoveryRetry(), "retry", [sub, api]() -> engine::Task<void> {
      engine::Task<RegulatoryResult> sending =
          sub->retry([api](RegulatoryRequest r, std::vector<nlohmann::json> v) {
            return api->createRequirementGroup(std::move(r), std::move(v));
          });
      co_await std::move(sending);
    });
  }
  if (result && result->canResume()) {
    add(t.regulatoryRecoveryResume(), "resume", [sub, api]() -> engine::Task<void> {
      engine::Task<RegulatoryResult> acting = sub->act(
          [api](RegulatoryRequest r) { return api->resumeRegulatorySubmission(std::move(r)); }, false);
      co_await std::move(acting);
    });
  }
  if (s.pendingRequest() && (!result || result->operation() == "prepared")) {
    add(t.regulatoryRecoveryCancel(), "cancel", [sub, api]() -> engine::Task<void> {
      engine::Task<RegulatoryResult> acting = sub->act(
          [api](RegulatoryRequest r) { return api->cancelRegulatorySubmission(std::move(r)); }, true);
      co_await std::move(acting);
    });
  }
  if (result && result->isTerminal()) {
    add(t.numberOrderAcknowledge(), "acknowledge", [this, sub]() -> engine::Task<void> {
      const std::string operation = sub->heldResult()->operation();
      engine::Task<void> acknowledging = sub->acknowledge();
      co_await std::move(acknowledging);
      container_.invalidate(rentalCountriesProvider);
      leaving_ = operation == "completed";
    });
  }
  if (s.canDiscard()) {
    body->pack_start(*textLine(t.regulatoryRecoveryDiscardBody(), theme::css::kTextSecondary),
                     Gtk::PACK_SHRINK);
    add(t.numberOrderDiscard(), "discard", [sub]() -> engine::Task<void> {
      engine::Task<void> discarding = sub->discard();
      co_await std::move(discarding);
    });
  }
  body->pack_start(*buttons, Gtk::PACK_SHRINK);
  box.pack_start(*Gtk::make_managed<widgets::AppCard>(*body), Gtk::PACK_SHRINK);
}

void NumberRequirementsScreen::render() {
  const AppLocalizations& t = *texts_;
  // The text fields outlive a render: they keep what the user typed, and the one being typed in keeps the
  // keyboard focus and its cursor.
  Gtk::Entry* focused = nullptr;
  int cursor = 0;
  for (auto& [id, field] : fields_) {
    if (field->has_focus()) {
      focused = field.get();
      cursor = field->get_position();
    }
    if (Gtk::Container* parent = field->get_parent()) parent->remove(*field);
  }
  cards_.clear();
  controls_.clear();
  clearColumn();
  Gtk::Box& box = column();
  renderPanel(box);
  const std::string heading = flagForCountryCode(country_) + "  " + countryName(t, country_);
  if (!requirements_ && !loadError_) {
    box.pack_start(*Gtk::make_managed<RequirementsSkeleton>(t, heading), Gtk::PACK_SHRINK);
    box.show_all();
    return;
  }
  auto* header = textLine(heading);
  widgets::markHeading(*header);
  box.pack_start(*header, Gtk::PACK_SHRINK);
  if (!requirements_) {
    if (loadError_) {
      box.pack_start(*Gtk::make_managed<widgets::RecoveryErrorView>(
                         loadError_,
                         [this] {
                           // The view goes with the render; the rebuild runs after its click.
                           Glib::signal_idle().connect_once(sigc::track_obj(
                               [this] {
                                 loadError_ = nullptr;
                                 render();
                                 engine::spawn(loadRequirements(), alive_, "number requirements");
                               },
                               *this));
                         },
                         t, widgets::RecoveryErrorOptions{.errorTitle = t.numberRequirementsLoadFailed()}),
                     Gtk::PACK_SHRINK);
    }
    box.show_all();
    return;
  }
  if (requirements_->empty()) {
    box.pack_start(*textLine(t.numberRequirementsNoneNeeded(countryName(t, country_))), Gtk::PACK_SHRINK);
    auto* done = styledButton(t.commonDone(), theme::css::kFilledButton, "numbers.requirements.done");
    done->signal_clicked().connect([this] { leave(); });
    box.pack_start(*done, Gtk::PACK_SHRINK);
    box.show_all();
    return;
  }
  box.pack_start(*textLine(t.numberRequirementsReviewTime(), theme::css::kTextSecondary), Gtk::PACK_SHRINK);
  const bool editable = canEdit();
  for (const NumberRequirement& requirement : *requirements_) {
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    const bool done = collected(requirement);
    auto* name = textLine(requirement.name + (done ? "  \u2713" : ""), done ? theme::css::kSuccessText : "");
    widgets::markHeading(*name);
    card->pack_start(*name, Gtk::PACK_SHRINK);
    if (!requirement.description.empty())
      card->pack_start(*textLine(requirement.description, theme::css::kTextSecondary), Gtk::PACK_SHRINK);
    if (requirement.isDocument()) {
      const bool mine = uploading_ == requirement.id;
      auto* button =
          styledButton(mine ? t.numberRequirementsUploading() : t.numberRequirementsUploadButton(),
                       theme::css::kOutlinedButton, "numbers.requirements.upload." + requirement.id);
      button->set_sensitive(editable && !uploading_);
      button->signal_clicked().connect(
          [this, id = requirement.id] { engine::spawn(upload(id), alive_, "regulatory upload"); });
      card->pack_start(*button, Gtk::PACK_SHRINK);
      controls_[requirement.id] = button;
      const auto file = fileNames_.find(requirement.id);
      card->pack_start(*textLine(file == fileNames_.end() ? t.numberRequirementsFileTypes()
                                                          : t.numberRequirementsUploadedFile(file->second),
                                 theme::css::kTextSecondary),
                       Gtk::PACK_SHRINK);
    } else if (requirement.isAddress()) {
      auto* button =
          styledButton(values_.count(requirement.id) ? t.numberRequirementsChangeAddress()
                                                     : t.numberRequirementsAddAddress(),
                       theme::css::kOutlinedButton, "numbers.requirements.address." + requirement.id);
      button->set_sensitive(editable);
      button->signal_clicked().connect(
          [this, id = requirement.id] { engine::spawn(openAddressForm(id), alive_, "regulatory address"); });
      card->pack_start(*button, Gtk::PACK_SHRINK);
      controls_[requirement.id] = button;
    } else {
      auto& field = fields_[requirement.id];
      if (!field) {
        field = std::make_unique<Gtk::Entry>();
        field->get_style_context()->add_class(std::string(theme::css::kField));
        field->set_placeholder_text(requirement.example);
        widgets::setAccessibleName(*field, requirement.name);
        widgets::setAutomationId(*field, "numbers.requirements.field." + requirement.id);
        field->signal_changed().connect([this] { render(); });
        field->signal_activate().connect([this] { engine::spawn(submit(), alive_, "regulatory submit"); });
      }
      field->set_sensitive(editable);
      card->pack_start(*field, Gtk::PACK_SHRINK);
      controls_[requirement.id] = field.get();
      const std::string typed = utils::trimmedCopy(field->get_text().raw());
      if (!typed.empty() && !requirement.acceptsText(typed)) {
        card->pack_start(*textLine(requirement.example.empty()
                                       ? t.numberRequirementsInvalidValue()
                                       : t.numberRequirementsInvalidValueWithExample(requirement.example),
                                   theme::css::kDangerText),
                         Gtk::PACK_SHRINK);
      }
    }
    if (showMissing_ && !done) {
      card->pack_start(*textLine(t.numberRequirementsFieldRequired(), theme::css::kDangerText),
                       Gtk::PACK_SHRINK);
    }
    widgets::AppCardOptions look;
    if (showMissing_ && !done)
      look.border = widgets::CardBorder{.color = widgets::ThemeColor::role(&theme::AppColors::danger)};
    auto* framed = Gtk::make_managed<widgets::AppCard>(*card, std::move(look));
    widgets::setAutomationId(*framed, "numbers.requirements.card." + requirement.id);
    cards_[requirement.id] = framed;
    box.pack_start(*framed, Gtk::PACK_SHRINK);
  }
  auto* send =
      styledButton(t.numberRequirementsSubmit(), theme::css::kFilledButton, "numbers.requirements.submit");
  send->set_sensitive(editable);
  send->signal_clicked().connect([this] { engine::spawn(submit(), alive_, "regulatory submit"); });
  box.pack_start(*send, Gtk::PACK_SHRINK);
  box.show_all();
  if (focused && focused->get_sensitive()) {
    focused->grab_focus_without_selecting();
    focused->set_position(cursor);
  }
}

}  // namespace velmora::numbers
