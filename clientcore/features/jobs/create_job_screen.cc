#include "clientcore/features/jobs/create_job_screen.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <set>
#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/call_quote.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/actions_providers.h"
#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/core/storage/record_storage_exception.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/ai_model_pickers.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/call_quote_preview.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/integration_tools_tile.h"
#include "clientcore/core/views/recipient_search_field.h"
#include "clientcore/core/views/template_icons.h"
#include "clientcore/core/views/tool_picker_cover.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "clientcore/features/jobs/records/job_summary.h"
#include "clientcore/features/jobs/state/job_caller_id.h"
#include "clientcore/features/jobs/state/job_submission_store.h"
#include "clientcore/features/jobs/state/job_template_labels.h"
#include "clientcore/features/jobs/state/job_templates_notifier.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"
#include "clientcore/features/jobs/state/microphone_permission.h"
#include "clientcore/features/jobs/state/template_variables.h"
#include "clientcore/features/jobs/widgets/calling_window_dialog.h"
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"
#include "clientcore/features/jobs/widgets/job_goal_brief.h"
#include "clientcore/features/jobs/widgets/job_submission_recovery_panel.h"
#include "clientcore/features/jobs/widgets/save_template_sheet.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::jobs {
namespace {

constexpr const char* kTones[] = {"professional", "friendly", "formal", "casual", "empathetic", "warm"};

Gtk::Label* textLabel(const std::string& value, theme::TextRole role, std::string_view colour = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(value);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  theme::applyTextRole(*label, role);
  if (!colour.empty()) label->get_style_context()->add_class(std::string(colour));
  return label;
}

// The small label over a group of the form.
Gtk::Label* formLabel(const std::string& value) {
  auto* label = textLabel(value, theme::TextRole::labelMedium, theme::css::kTextSecondary);
  label->set_margin_top(4);
  return label;
}

std::chrono::system_clock::time_point wall(utils::UtcInstant instant) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant);
}

Gtk::Button* textButton(const std::string& label, std::optional<widgets::Glyph> icon, const std::string& id) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class(std::string(theme::css::kTextButton));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (icon) content->pack_start(*widgets::makeGlyph(*icon, 16), Gtk::PACK_SHRINK);
  content->pack_start(*Gtk::make_managed<Gtk::Label>(label), Gtk::PACK_SHRINK);
  button->add(*content);
  widgets::setAccessibleName(*button, label);
  widgets::setAutomationId(*button, id);
  return button;
}

}  // namespace

CreateJobScreen::CreateJobScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  widgets::setAutomationId(*this, "create_job");
  std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
  std::shared_ptr<AuthTokens> tokens = container_.read(authTokensProvider);
  flow_ = JobSubmissionFlow::make(
      container_.read(jobSubmissionStoreProvider), [tokens] { return tokens->getUserId(); },
      [api](std::string id) { return api->getJobRequest(std::move(id)); },
      [api](nlohmann::json body) { return api->createJob(std::move(body)); });
  flow_->setOnChange([this] { render(); });
  seed_ = seedOf(draft_);

  listening_.push_back(objective_->changes().listen([this](const std::string& text) {
    draft_.objective = text;
    if (objectiveError_) {
      objectiveError_.reset();
    }
    renderFooter();
  }));
  listening_.push_back(
      context_text_->changes().listen([this](const std::string& text) { draft_.context = text; }));
  // After a sign-out and a sign-in the estimate is asked for again: it spends the new account's quotes.
  listening_.push_back(container_.read(sessionPresenceProvider)->changes().listen([this] {
    if (!quoteRequested_) return;
    quoteRequested_ = false;
    if (section_ == TaskSection::review) render();
  }));
  listening_.push_back(bulk_->changes().listen([this](const std::string& text) {
    draft_.bulkNumbers = text;
    preview_.reset();
    recipientError_.reset();
    renderFooter();
  }));

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* constrained =
      Gtk::make_managed<widgets::ConstrainedContent>(body_, widgets::ConstrainedContent::kPageWidth);
  scroll->add(*constrained);
  scroll->set_vexpand(true);
  body_.set_margin_start(16);
  body_.set_margin_end(16);
  body_.set_margin_top(8);
  body_.set_margin_bottom(16);
  auto* stack = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  stack->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  footer_.set_margin_start(16);
  footer_.set_margin_end(16);
  footer_.set_margin_top(8);
  footer_.set_margin_bottom(16);
  footer_.set_spacing(4);
  auto* footerWidth =
      Gtk::make_managed<widgets::ConstrainedContent>(footer_, widgets::ConstrainedContent::kPageWidth);
  stack->pack_start(*footerWidth, Gtk::PACK_SHRINK);
  auto* background = Gtk::make_managed<widgets::GradientBackground>(*stack);
  pack_start(*background, Gtk::PACK_EXPAND_WIDGET);

  engine::watchWidget(ref_, jobTemplatesProvider, GTK_WIDGET(gobj()), [this](const JobTemplatesState&) {
    if (section_ == TaskSection::templates) render();
  });
  engine::watchWidget(ref_, registeredNumbersProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<RegisteredNumbersData>&) {
                        if (section_ == TaskSection::timing) render();
                      });
  engine::watchWidget(ref_, subscriptionsProvider, GTK_WIDGET(gobj()),
                      [this](const engine::AsyncValue<SubscriptionsData>&) {
                        if (section_ == TaskSection::review) render();
                      });
  engine::watchWidget(ref_, serviceAvailabilityProvider, GTK_WIDGET(gobj()),
                      [this](const ServiceAvailability&) { render(); });
  renderNow();
  show_all();

  // After the first frame: the journal, then the templates.
  Glib::signal_idle().connect_once([this, alive = alive_.weak()] {
    if (!alive.alive()) return;
    loadPending();
    engine::spawn(
        [](CreateJobScreen* self) -> engine::Task<void> {
          engine::Task<void> refreshing = self->container_.read(jobTemplatesProvider.notifier()).refresh();
          engine::JobOutcome<void> refreshed = co_await engine::settle(std::move(refreshing));
          static_cast<void>(refreshed);
        }(this),
        alive_, "create job templates");
  });
}

bool CreateJobScreen::dirty() const { return draftIsDirty(draft_, seed_); }

bool CreateJobScreen::jobsAvailable() const {
  return container_.read(serviceAvailabilityProvider).isAvailable("job_call");
}

std::optional<std::string> CreateJobScreen::profileName() const {
  // Read only when someone already loaded it: the wizard never loads the profile for a name.
  if (!container_.holds(profileProvider)) return std::nullopt;
  const engine::AsyncValue<BasicProfile> profile = container_.read(profileProvider);
  const BasicProfile* value = profile.valueOrNull();
  if (!value) return std::nullopt;
  std::string name = utils::trimmedCopy(value->name);
  if (name.empty()) return std::nullopt;
  return name;
}

std::string CreateJobScreen::phoneRegion() const {
  // National numbers are read in the profile's country when it has one of two letters, else the locale's.
  const engine::AsyncValue<BasicProfile> profile = container_.read(profileProvider);
  std::optional<std::string> country;
  if (const BasicProfile* loaded = profile.valueOrNull(); loaded && loaded->country.size() == 2) {
    country = loaded->country;
  }
  return PhoneNumberService::defaultRegion(texts_->localeName(), country);
}

bool CreateJobScreen::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape && !(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
    if (Gtk::Box::on_key_press_event(event)) return true;
    back();
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

void CreateJobScreen::open(TaskSection section, std::optional<std::string> focusKey, bool manageKeys) {
  // The focus leaves the page that goes: to the new header's back button, from where Tab goes on into the
  // page and Escape climbs again.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  focusAfterRender_ = "create_job.back";
  section_ = section;
  focusKey_ = std::move(focusKey);
  manageKeys_ = manageKeys;
  render();
}

void CreateJobScreen::back() {
  if (section_ != TaskSection::draft) {
    open(parentSection(section_));
    return;
  }
  const JobSubmissionFlowState& state = flow_->state();
  if (allowExit_ || state.submitting || state.blocked() || !dirty()) {
    leave();
    return;
  }
  confirmDiscard();
}

void CreateJobScreen::leave() { BackNavigation::popOrGo(context_, routes::jobs.str()); }

void CreateJobScreen::confirmDiscard() {
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->context_.router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking =
            widgets::showAppConfirmDialog(modal, {.title = t.jobsDiscardDraftTitle(),
                                                  .message = t.jobsDiscardDraftBody(),
                                                  .confirmLabel = t.commonDiscard(),
                                                  .destructive = true,
                                                  .cancelText = t.commonKeepEditing()});
        if (!co_await std::move(asking)) co_return;
        self->allowExit_ = true;
        self->leave();
      }(this),
      alive_, "discard job draft");
}

void CreateJobScreen::render() {
  // Rebuilt once the handler that asked for it has returned: the control it came from goes with the page.
  queuedRender_.request();
}

void CreateJobScreen::renderNow() {
  // The picker stands in place of the page; closing it renders again.
  if (toolPicker_.isOpen()) return;
  renderHeader();
  widgets::clear(body_);
  page_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  widgets::setAutomationId(*page_,
                           std::string("create_job.page.") + std::to_string(static_cast<int>(section_)));
  body_.pack_start(*page_, Gtk::PACK_SHRINK);
  const AppLocalizations& t = *texts_;
  const JobSubmissionFlowState& state = flow_->state();
  if (state.recoveryRequired()) {
    std::optional<std::string> message;
    if (state.error) {
      message =
          state.storageFailed() ? t.jobsSubmissionStorageUnavailable() : getErrorMessage(state.error, t);
    }
    auto* panel = Gtk::make_managed<JobSubmissionRecoveryPanel>(
        t, JobSubmissionRecoveryOptions{.pending = state.pending,
                                        .busy = state.loadingPending || state.recovering,
                                        .notReceived = state.notReceived,
                                        .errorMessage = message,
                                        .discardable = state.discardable(),
                                        .onLoad = [this] { loadPending(); },
                                        .onCheck = [this] { recover(false); },
                                        .onRetry = [this] { recover(true); },
                                        .onDiscard = [this] { discardPending(); }});
    page_->pack_start(*panel, Gtk::PACK_SHRINK);
  } else if (!state.loadingPending) {
    switch (section_) {
      case TaskSection::draft:
        draftPage(*page_);
        break;
      case TaskSection::templates:
        templatesPage(*page_);
        break;
      case TaskSection::people:
        peoplePage(*page_);
        break;
      case TaskSection::details:
        detailsPage(*page_);
        break;
      case TaskSection::plan:
        planPage(*page_);
        break;
      case TaskSection::timing:
        timingPage(*page_);
        break;
      case TaskSection::style:
        stylePage(*page_);
        break;
      case TaskSection::questions:
      case TaskSection::outcomes:
      case TaskSection::data:
      case TaskSection::limits:
        listPage(*page_, section_);
        break;
      case TaskSection::review:
        reviewPage(*page_);
        break;
    }
  }
  if (!jobsAvailable()) {
    auto* notice = textLabel(t.jobsCallsUnavailableNotice(), theme::TextRole::bodyMedium);
    auto* card = Gtk::make_managed<widgets::AppCard>(*notice);
    widgets::setAutomationId(*card, "create_job.unavailable");
    body_.pack_start(*card, Gtk::PACK_SHRINK);
    card->set_margin_top(8);
  }
  body_.show_all();
  renderFooter();
  if (focusAfterRender_) {
    Gtk::Widget* target = widgets::findByAutomationId(*this, *focusAfterRender_);
    if (auto* field = dynamic_cast<widgets::AppTextField*>(target)) target = &field->editable();
    if (auto* tile = dynamic_cast<widgets::IntegrationToolsTile*>(target)) target = &tile->row().target();
    if (auto* chip = dynamic_cast<widgets::AppChip*>(target); chip && chip->deleteButton())
      target = chip->deleteButton();
    if (target && target->get_mapped()) {
      target->grab_focus();
    } else if (*focusAfterRender_ == "create_job.back" && !page_->child_focus(Gtk::DIR_TAB_FORWARD)) {
      // Under the desktop's title bar the header has no back button: the page's first control, else the
      // bottom bar's.
      static_cast<void>(footer_.child_focus(Gtk::DIR_TAB_FORWARD));
    }
    focusAfterRender_.reset();
  }
}

void CreateJobScreen::renderHeader() {
  const AppLocalizations& t = *texts_;
  const bool blocked = flow_->state().blocked();
  auto* backButton = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { back(); }, .hideUnderTitleBar = true});
  widgets::setAutomationId(*backButton, "create_job.back");
  auto* title = Gtk::make_managed<Gtk::Label>(sectionTitle(t, section_));
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  widgets::markHeading(*title);
  widgets::setAutomationId(*title, "create_job.title");
  std::vector<Gtk::Widget*> actions;
  std::vector<widgets::AppHeaderAction> overflow;
  if (section_ == TaskSection::draft && !blocked) {
    auto* templates = Gtk::make_managed<Gtk::Button>(t.jobsTemplatesTitle());
    templates->get_style_context()->add_class(std::string(theme::css::kTextButton));
    templates->set_tooltip_text(t.jobsTemplatesTitle());
    if (auto* label = dynamic_cast<Gtk::Label*>(templates->get_child()))
      label->set_ellipsize(Pango::ELLIPSIZE_END);
    widgets::setAutomationId(*templates, "create_job.templates");
    templates->signal_clicked().connect([this] { open(TaskSection::templates); });
    actions.push_back(templates);
    overflow.push_back(
        widgets::AppHeaderAction{.label = t.jobsTemplateEditorDynamicInfoLabel(),
                                 .icon = widgets::Glyph::listBullets,
                                 .onPressed = [this] { open(TaskSection::details, std::nullopt, true); }});
    const bool canSave =
        !utils::trimmedCopy(draft_.objective).empty() && !flow_->state().submitting && !savingTemplate_;
    overflow.push_back(
        widgets::AppHeaderAction{.label = t.jobsSaveAsTemplate(),
                                 .icon = widgets::Glyph::copy,
                                 .onPressed = canSave ? std::function<void()>([this] { saveAsTemplate(); })
                                                      : std::function<void()>()});
  }
  if (header_) gtk_widget_destroy(GTK_WIDGET(header_->gobj()));
  header_ = Gtk::make_managed<widgets::AppPageHeader>(
      t, widgets::AppPageHeaderOptions{.title = title,
                                       .leading = backButton,
                                       .actions = std::move(actions),
                                       .overflowActions = std::move(overflow),
                                       .maxWidth = widgets::ConstrainedContent::kPageWidth});
  widgets::setAutomationId(*header_, "create_job.header");
  pack_start(*header_, Gtk::PACK_SHRINK);
  reorder_child(*header_, 0);
  header_->show_all();
}

void CreateJobScreen::renderFooter() {
  widgets::clear(footer_);
  const JobSubmissionFlowState& state = flow_->state();
  if (state.blocked()) return;
  const AppLocalizations& t = *texts_;
  const bool available = jobsAvailable();
  std::string label = t.commonDone();
  bool enabled = true;
  std::function<void()> action = [this] { open(parentSection(section_)); };
  if (section_ == TaskSection::draft) {
    auto* test = textButton(t.jobsTestCallTooltip(), widgets::Glyph::phoneCall, "create_job.test_call");
    test->set_tooltip_text(t.jobsTestCallTooltip());
    test->set_halign(Gtk::ALIGN_CENTER);
    test->set_sensitive(!state.submitting && !testCalling_ && available);
    test->signal_clicked().connect([this] { testCall(); });
    footer_.pack_start(*test, Gtk::PACK_SHRINK);
    label = t.jobsReviewTask();
    enabled = !state.submitting;
    action = [this] { handleSubmit(); };
  } else if (section_ == TaskSection::review) {
    label = launchLabel(t, draft_);
    enabled = !state.submitting && available;
    action = [this] { handleSubmit(); };
  } else if (section_ == TaskSection::people && !utils::trimmedCopy(draft_.bulkNumbers).empty()) {
    label = preview_ ? t.jobsBulkImportAddButton() : t.jobsPreviewNumbers();
    enabled = !preview_ || !preview_->accepted.empty() ||
              std::any_of(preview_->skipped.begin(), preview_->skipped.end(),
                          [](const NumbersPreview::Skipped& one) { return one.duplicate; });
    action = [this] { previewOrAddNumbers(); };
  }
  auto* primary = Gtk::make_managed<widgets::BusyButton>(label, theme::css::kFilledButton);
  primary->set_hexpand(true);
  primary->setBusy(state.submitting);
  primary->set_sensitive(enabled);
  widgets::setAutomationId(*primary, "create_job.primary");
  primary->signal_clicked().connect([action] { action(); });
  footer_.pack_start(*primary, Gtk::PACK_SHRINK);
  footer_.show_all();
}

Gtk::Widget* CreateJobScreen::sectionRow(const std::string& title, std::optional<std::string> subtitle,
                                         widgets::Glyph icon, TaskSection section, const std::string& id) {
  auto* tile = Gtk::make_managed<widgets::AppListTile>(
      *texts_, widgets::AppListTileOptions{.icon = icon,
                                           .title = title,
                                           .subtitle = std::move(subtitle),
                                           .chevron = true,
                                           .onTap = [this, section] { open(section); },
                                           .subtitleMaxLines = 2});
  widgets::setAutomationId(*tile, "create_job.row." + id);
  return tile;
}

std::string CreateJobScreen::recipientLabel(const CreateJobTarget& target) const {
  const std::string phone = PhoneNumberService::formatForDisplayLtr(target.phone);
  return target.name && !target.name->empty() ? *target.name + " · " + phone : phone;
}

std::string CreateJobScreen::recipientSummary() const {
  const AppLocalizations& t = *texts_;
  if (draft_.targets.empty()) return t.jobsAddFromContacts() + " · " + t.jobsBulkImportFieldLabel();
  if (draft_.targets.size() > 2)
    return t.jobsDetailRecipientCount(static_cast<std::int64_t>(draft_.targets.size()));
  std::string joined;
  for (const CreateJobTarget& target : draft_.targets) {
    if (!joined.empty()) joined += ", ";
    joined += target.name && !target.name->empty() ? *target.name
                                                   : PhoneNumberService::formatForDisplayLtr(target.phone);
  }
  return joined;
}

std::string CreateJobScreen::detailsSummary() const {
  const TextMap values = withRecipientValues(draft_, draft_.variableValues);
  std::vector<std::string> mustHave;
  for (const std::string& key : draft_.variableKeys) {
    if (needsValue(draft_, key)) mustHave.push_back(key);
  }
  const std::vector<TargetField> fields = targetFields(draft_);
  for (const TargetField& field : fields) {
    if (field.required) mustHave.push_back(field.key);
  }
  for (const std::string& key : mustHave) {
    const auto found = values.find(key);
    if (found == values.end() || found->second.empty()) {
      return texts_->jobsCreateJobFillDynamicInfo(keyLabel(draft_.selectedTemplate, key));
    }
  }
  std::string joined;
  std::set<std::string> seen;
  const auto add = [&](const std::string& key) {
    if (!seen.insert(key).second) return;
    if (!joined.empty()) joined += " · ";
    joined += keyLabel(draft_.selectedTemplate, key);
  };
  for (const std::string& key : draft_.variableKeys) add(key);
  for (const TargetField& field : fields) add(field.key);
  return joined;
}

void CreateJobScreen::draftPage(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  if (draft_.selectedTemplate) {
    const std::string name = draft_.selectedTemplate->name && !draft_.selectedTemplate->name->empty()
                                 ? *draft_.selectedTemplate->name
                                 : t.jobsTemplateUntitled();
    auto* heading = textLabel(name, theme::TextRole::headlineSmall);
    widgets::setAutomationId(*heading, "create_job.template_name");
    page.pack_start(*heading, Gtk::PACK_SHRINK);
  }
  // The variables the texts may name, and their sample values with the shown recipient's.
  std::vector<std::string> keys = draft_.variableKeys;
  for (const TargetField& field : targetFields(draft_)) {
    if (std::find(keys.begin(), keys.end(), field.key) == keys.end()) keys.push_back(field.key);
  }
  const TextMap samples = withRecipientValues(draft_, draft_.variableValues);
  if (draft_.selectedTemplate && !editingObjective_ && !utils::trimmedCopy(draft_.objective).empty()) {
    auto* brief = Gtk::make_managed<JobGoalBrief>(
        texts_,
        JobGoalBriefOptions{
            .objective = draft_.objective,
            .values = samples,
            .labelOf = [this](std::string_view key) { return keyLabel(draft_.selectedTemplate, key); },
            .onEdit =
                [this] {
                  editingObjective_ = true;
                  focusAfterRender_ = "create_job.objective";
                  render();
                },
            .onChip = [this](const std::string& key) { editDetail(key); }});
    page.pack_start(*Gtk::make_managed<widgets::AppCard>(*brief), Gtk::PACK_SHRINK);
  } else {
    auto* objective = Gtk::make_managed<VariableTextField>(
        texts_, VariableTextFieldOptions{.field = {.label = t.jobsCreateJobObjective(),
                                                   .controller = objective_,
                                                   .hint = t.jobsCreateJobObjectiveHint(),
                                                   .error = objectiveError_,
                                                   .capitalization = widgets::Capitalization::sentences,
                                                   .minLines = 1},
                                         .variableKeys = keys,
                                         .variableValues = samples});
    widgets::setAutomationId(objective->field(), "create_job.objective");
    page.pack_start(*objective, Gtk::PACK_SHRINK);
    if (draft_.selectedTemplate) {
      auto* done = textButton(t.commonDone(), std::nullopt, "create_job.objective.done");
      done->set_halign(Gtk::ALIGN_END);
      done->signal_clicked().connect([this] {
        editingObjective_ = false;
        render();
      });
      page.pack_start(*done, Gtk::PACK_SHRINK);
    }
  }

  // The context, folded away until asked for.
  auto* caret = widgets::makeGlyph(contextOpen_ ? widgets::Glyph::caretDown : widgets::Glyph::caretRight, 18);
  auto* fold = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::notePencil,
                                     .title = t.jobsCreateJobContextOptional(),
                                     .trailing = caret,
                                     .onTap =
                                         [this] {
                                           contextOpen_ = !contextOpen_;
                                           focusAfterRender_ = contextOpen_ ? "create_job.context"
                                                                            : "create_job.context.fold";
                                           render();
                                         },
                                     .selected = false});
  widgets::setAutomationId(*fold, "create_job.context.fold");
  widgets::setAccessibleName(*fold, t.jobsCreateJobContextOptional());
  std::vector<Gtk::Widget*> folded{fold};
  if (contextOpen_) {
    auto* context = Gtk::make_managed<VariableTextField>(
        texts_, VariableTextFieldOptions{.field = {.label = t.jobsCreateJobContextOptional(),
                                                   .controller = context_text_,
                                                   .hint = t.jobsCreateJobContextHint(),
                                                   .capitalization = widgets::Capitalization::sentences,
                                                   .minLines = 1},
                                         .variableKeys = keys,
                                         .variableValues = samples});
    widgets::setAutomationId(context->field(), "create_job.context");
    context->set_margin_start(16);
    context->set_margin_end(16);
    context->set_margin_bottom(12);
    folded.push_back(context);
  }
  page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(folded, widgets::kDividerIndentPlain),
                  Gtk::PACK_SHRINK);

  std::vector<Gtk::Widget*> who;
  if (!targetFields(draft_).empty() || !draft_.variableKeys.empty()) {
    who.push_back(sectionRow(t.jobsDetailDetailsHeader(), detailsSummary(), widgets::Glyph::notePencil,
                             TaskSection::details, "details"));
  }
  who.push_back(sectionRow(t.jobsCreateJobAddContact(), recipientSummary(), widgets::Glyph::users,
                           TaskSection::people, "people"));
  page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(who), Gtk::PACK_SHRINK);

  auto* plan =
      Gtk::make_managed<widgets::AppSectionHeader>(t.jobsCallPlan(), nullptr, widgets::Insets{4, 8, 4, 0});
  widgets::markHeading(plan->titleView());
  page.pack_start(*plan, Gtk::PACK_SHRINK);
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  const std::string when = draft_.scheduledAt ? i18n::formatDateTime(scope, wall(*draft_.scheduledAt))
                                              : t.jobsCreatejobscreenCallNow();
  const std::string caller = draft_.callerId ? PhoneNumberService::formatForDisplayLtr(*draft_.callerId)
                                             : t.jobsCreatejobscreenCallerIdAuto();
  std::string voice = jobToneLabel(t, draft_.tone);
  std::vector<Gtk::Widget*> rows = {
      sectionRow(t.jobsCreatejobscreenWhenToCallLabel(), when + " · " + caller, widgets::Glyph::clock,
                 TaskSection::timing, "timing"),
      sectionRow(t.jobsVoiceAndStyle(), voice, widgets::Glyph::waveform, TaskSection::style, "style"),
      sectionRow(t.jobsCallInstructions(),
                 t.jobsTabQuestions() + " · " + t.jobsTabData() + " · " + t.jobsTabOutcomes() + " · " +
                     t.jobsTabConstraints(),
                 widgets::Glyph::listChecks, TaskSection::plan, "plan")};
  page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
}

void CreateJobScreen::editDetail(const std::string& key) {
  const std::vector<TargetField> fields = targetFields(draft_);
  const bool recipientField =
      std::any_of(fields.begin(), fields.end(), [&](const TargetField& field) { return field.key == key; });
  if (!recipientField &&
      std::find(draft_.variableKeys.begin(), draft_.variableKeys.end(), key) == draft_.variableKeys.end()) {
    draft_.variableKeys.push_back(key);
  }
  open(TaskSection::details, key);
}

void CreateJobScreen::templatesPage(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  const JobTemplatesState state = ref_.read(jobTemplatesProvider);
  std::vector<Gtk::Widget*> rows;
  auto* manage = Gtk::make_managed<widgets::AppListTile>(
      t,
      widgets::AppListTileOptions{.icon = widgets::Glyph::gear,
                                  .title = t.profileAiReceptionistManage(),
                                  .chevron = true,
                                  .onTap = [this] { context_.router().push(routes::jobTemplates.str()); }});
  widgets::setAutomationId(*manage, "create_job.templates.manage");
  rows.push_back(manage);
  auto* blank = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::fileText,
                                     .title = t.jobsTemplateBlank(),
                                     .onTap = [this] { selectTemplate(std::nullopt); },
                                     .selected = !draft_.selectedTemplate});
  widgets::setAutomationId(*blank, "create_job.templates.blank");
  rows.push_back(blank);
  page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  if (state.isLoading) {
    auto* loading = Gtk::make_managed<Gtk::ProgressBar>();
    loading->pulse();
    page.pack_start(*loading, Gtk::PACK_SHRINK);
  }
  if (state.error) {
    auto* retry = Gtk::make_managed<Gtk::Button>(t.commonRetry());
    retry->get_style_context()->add_class(std::string(theme::css::kTextButton));
    widgets::setAutomationId(*retry, "create_job.templates.retry");
    retry->signal_clicked().connect([this] {
      engine::spawn(
          [](CreateJobScreen* self) -> engine::Task<void> {
            engine::Task<void> refreshing = self->container_.read(jobTemplatesProvider.notifier()).refresh();
            engine::JobOutcome<void> refreshed = co_await engine::settle(std::move(refreshing));
            static_cast<void>(refreshed);
          }(this),
          alive_, "create job templates retry");
    });
    page.pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*retry), Gtk::PACK_SHRINK);
  }
  std::vector<Gtk::Widget*> templates;
  for (const JobTemplate& one : state.templates) {
    std::optional<std::string> subtitle;
    if (one.description && !one.description->empty()) subtitle = one.description;
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{
               .icon = iconForTemplate(one.icon),
               .title = one.name && !one.name->empty() ? *one.name : t.jobsTemplateUntitled(),
               .subtitle = subtitle,
               .onTap = [this, one] { selectTemplate(one); },
               .selected = draft_.selectedTemplate && draft_.selectedTemplate->templateId == one.templateId,
               .subtitleMaxLines = 2});
    widgets::setAutomationId(*tile, "create_job.templates.row." + one.templateId);
    templates.push_back(tile);
  }
  if (!templates.empty())
    page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(templates), Gtk::PACK_SHRINK);
}

void CreateJobScreen::selectTemplate(std::optional<JobTemplate> chosen) {
  const bool changes = chosen ? fullSignature(draft_) != seed_.full : extrasSignature(draft_) != seed_.extras;
  const auto apply = [this](const std::optional<JobTemplate>& choice) {
    applyTemplate(draft_, choice, profileName());
    editingObjective_ = false;
    objective_->setText(draft_.objective);
    context_text_->setText(draft_.context);
    if (!utils::trimmedCopy(draft_.objective).empty()) objectiveError_.reset();
    missingKey_.reset();
    focusKey_.reset();
    preview_.reset();
    seed_ = reseeded(draft_, seed_);
    section_ = TaskSection::draft;
    render();
  };
  if (!changes) {
    apply(chosen);
    return;
  }
  engine::spawn(
      [](CreateJobScreen* self, std::optional<JobTemplate> choice,
         std::function<void(const std::optional<JobTemplate>&)> run) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->context_.router().rootNavigator(), self->texts_, *self};
        widgets::ConfirmDialog options =
            choice ? widgets::ConfirmDialog{.title = choice->name.value_or(t.jobsTemplateUntitled()),
                                            .message = t.jobsUseTemplateBody(),
                                            .confirmLabel = t.jobsUseTemplateConfirm()}
                   : widgets::ConfirmDialog{.title = t.jobsClearTemplateTitle(),
                                            .message = t.jobsClearTemplateBody(),
                                            .confirmLabel = t.jobsClearTemplateConfirm()};
        engine::Task<bool> asking = widgets::showAppConfirmDialog(modal, std::move(options));
        if (!co_await std::move(asking)) co_return;
        run(choice);
      }(this, std::move(chosen), apply),
      alive_, "apply job template");
}

void CreateJobScreen::peoplePage(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  page.pack_start(*formLabel(t.jobsDetailRecipientCount(static_cast<std::int64_t>(draft_.targets.size()))),
                  Gtk::PACK_SHRINK);
  if (!draft_.targets.empty()) {
    auto* chips = Gtk::make_managed<widgets::WrapBox>(8, 8);
    widgets::setAutomationId(*chips, "create_job.people.chips");
    for (std::size_t index = 0; index < draft_.targets.size(); ++index) {
      const CreateJobTarget& target = draft_.targets[index];
      const std::string shown = target.name && !target.name->empty()
                                    ? *target.name
                                    : PhoneNumberService::formatForDisplayLtr(target.phone);
      auto* chip = Gtk::make_managed<widgets::AppChip>(
          t, widgets::AppChipOptions{.label = shown,
                                     .onDeleted =
                                         [this, index] {
                                           removeTarget(draft_, index);
                                           preview_.reset();
                                           render();
                                         },
                                     .semanticLabel = t.commonRemoveLabel(shown)});
      widgets::setAutomationId(*chip, "create_job.people.chip." + std::to_string(index));
      chips->append(*chip);
    }
    page.pack_start(*chips, Gtk::PACK_SHRINK);
  }
  // Contacts and recent calls and texts, or a typed number; a choice closes nothing, clears the search and
  // takes the keyboard out of it.
  auto* search = Gtk::make_managed<RecipientSearchField>(
      texts_, context_, container_,
      RecipientSearchFieldOptions{
          .onSelected = [this](const std::string& number,
                               const std::optional<std::string>& name) { applySelection(number, name); },
          .purpose = RecipientPurpose::job,
          .chosen =
              [this] {
                std::vector<std::string> phones;
                for (const CreateJobTarget& one : draft_.targets) phones.push_back(one.phone);
                return phones;
              },
          .controller = number_,
          .automationId = "create_job.people.search",
          .autofocus = false});
  page.pack_start(*search, Gtk::PACK_SHRINK);
  if (recipientError_) {
    auto* error = textLabel(*recipientError_, theme::TextRole::bodySmall, theme::css::kDangerText);
    widgets::setAutomationId(*error, "create_job.people.error");
    page.pack_start(*error, Gtk::PACK_SHRINK);
  }
  auto* bulk = Gtk::make_managed<widgets::AppTextField>(
      texts_, widgets::AppTextFieldOptions{.label = t.jobsBulkImportFieldLabel(),
                                           .controller = bulk_,
                                           .hint = t.jobsBulkImportPlaceholder(),
                                           .helper = t.jobsBulkImportHint(),
                                           .keyboardType = widgets::KeyboardType::multiline,
                                           .maxLines = 6,
                                           .minLines = 3});
  widgets::setAutomationId(*bulk, "create_job.people.bulk");
  page.pack_start(*bulk, Gtk::PACK_SHRINK);
  if (preview_) {
    std::int64_t duplicates = 0;
    std::vector<Gtk::Widget*> rows;
    for (const NumbersPreview::Skipped& one : preview_->skipped) {
      if (one.duplicate) {
        ++duplicates;
        continue;
      }
      auto* tile = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{.icon = widgets::Glyph::warningCircle,
                                         .iconColor = widgets::ThemeColor::role(&theme::AppColors::danger),
                                         .title = PhoneNumberService::formatForDisplayLtr(one.input),
                                         .subtitle = one.reason});
      rows.push_back(tile);
    }
    if (duplicates > 0)
      page.pack_start(*formLabel(t.jobsBulkImportDuplicateCount(duplicates)), Gtk::PACK_SHRINK);
    if (!rows.empty()) page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
    if (!preview_->accepted.empty()) {
      page.pack_start(
          *formLabel(t.jobsDetailRecipientCount(static_cast<std::int64_t>(preview_->accepted.size()))),
          Gtk::PACK_SHRINK);
      std::string list;
      for (const std::string& phone : preview_->accepted) {
        if (!list.empty()) list += "\n";
        list += PhoneNumberService::formatForDisplayLtr(phone);
      }
      auto* accepted = textLabel(list, theme::TextRole::bodyMedium, theme::css::kTextSecondary);
      widgets::setAutomationId(*accepted, "create_job.people.accepted");
      page.pack_start(*accepted, Gtk::PACK_SHRINK);
    }
  }
}

void CreateJobScreen::applySelection(const std::string& text, const std::optional<std::string>& name) {
  const AppLocalizations& t = *texts_;
  switch (addRecipient(draft_, text, name, phoneRegion())) {
    case RecipientAdd::limitReached:
      widgets::AppNotificationOverlay::show(*this, t.jobsTargetCapReached(targetLimit(draft_)));
      return;
    case RecipientAdd::invalid:
      widgets::AppNotificationOverlay::show(*this, t.jobsCreateJobInvalidPhone(), true);
      return;
    case RecipientAdd::duplicate:
      widgets::AppNotificationOverlay::show(*this, t.jobsCreatejobscreenContactAlreadyAdded());
      return;
    case RecipientAdd::added:
      break;
  }
  recipientError_.reset();
  preview_.reset();
  number_->clear();
  // The search is cleared and lets the keyboard go: it lands on the new recipient's chip, one Tab before the
  // search again.
  focusAfterRender_ = "create_job.people.chip." + std::to_string(draft_.targets.size() - 1);
  render();
}

void CreateJobScreen::previewOrAddNumbers() {
  const AppLocalizations& t = *texts_;
  if (preview_) {
    std::vector<CreateJobTarget> added;
    for (const std::string& phone : preview_->accepted) added.push_back(CreateJobTarget{.phone = phone});
    addTargets(draft_, std::move(added));
    std::string remaining;
    for (const NumbersPreview::Skipped& one : preview_->skipped) {
      if (one.duplicate) continue;
      if (!remaining.empty()) remaining += "\n";
      remaining += one.input;
    }
    preview_.reset();
    recipientError_.reset();
    bulk_->setText(remaining);
    preview_.reset();
    render();
    return;
  }
  NumbersPreview made;
  std::set<std::string> present;
  for (const CreateJobTarget& one : draft_.targets) present.insert(one.phone);
  const int limit = targetLimit(draft_);
  const std::string region = phoneRegion();
  std::string entry;
  const auto take = [&] {
    const std::string input = utils::trimmedCopy(entry);
    entry.clear();
    if (input.empty()) return;
    const std::optional<std::string> e164 = recipientE164(input, region);
    if (!e164) {
      made.skipped.push_back({input, t.jobsCreateJobInvalidPhone(), false});
    } else if (present.count(*e164)) {
      made.skipped.push_back({input, {}, true});
    } else if (static_cast<int>(present.size()) < limit) {
      present.insert(*e164);
      made.accepted.push_back(*e164);
    } else {
      made.skipped.push_back({input, t.jobsTargetCapReached(limit), false});
    }
  };
  for (const char c : draft_.bulkNumbers) {
    if (c == '\n' || c == ',' || c == ';') {
      take();
    } else {
      entry.push_back(c);
    }
  }
  take();
  preview_ = std::move(made);
  render();
}

void CreateJobScreen::detailsPage(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  std::vector<std::string> keys = draft_.variableKeys;
  for (const std::string& key : sharedKeys(draft_)) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  Gtk::Widget* focus = nullptr;
  for (const std::string& key : keys) {
    const std::string label = keyLabel(draft_.selectedTemplate, key);
    const auto declared = draft_.selectedTemplate ? draft_.selectedTemplate->variable(key) : std::nullopt;
    const auto value = draft_.variableValues.find(key);
    auto* field = Gtk::make_managed<widgets::AppTextField>(
        texts_,
        widgets::AppTextFieldOptions{
            .label = label,
            .controller = std::make_shared<widgets::TextController>(
                value == draft_.variableValues.end() ? std::string() : value->second),
            .hint = declared ? declared->example : std::nullopt,
            .helper = declared ? declared->description : std::nullopt,
            .error = missingKey_ == key ? std::optional(t.jobsCreateJobFillDynamicInfo(label)) : std::nullopt,
            .onChanged = [this, key](const std::string& text) {
              draft_.variableValues[key] = text;
              if (std::find(draft_.variableKeys.begin(), draft_.variableKeys.end(), key) ==
                  draft_.variableKeys.end()) {
                draft_.variableKeys.push_back(key);
              }
              missingKey_.reset();
            }});
    widgets::setAutomationId(*field, "create_job.details." + key);
    if (focusKey_ == key) focus = &field->editable();
    page.pack_start(*field, Gtk::PACK_SHRINK);
  }
  const std::vector<TargetField> fields = targetFields(draft_);
  if (!fields.empty()) {
    const CreateJobTarget* shown = previewTarget(draft_);
    if (draft_.targets.size() >= 2) {
      auto* chooser = Gtk::make_managed<widgets::WrapBox>(8, 8);
      widgets::setAutomationId(*chooser, "create_job.details.recipients");
      for (const CreateJobTarget& target : draft_.targets) {
        const std::string phone = target.phone;
        auto* chip = Gtk::make_managed<widgets::AppChip>(
            t, widgets::AppChipOptions{.label = recipientLabel(target),
                                       .selected = shown && shown->phone == phone,
                                       .onTap = [this, phone] {
                                         draft_.detailsRecipientPhone = phone;
                                         focusKey_.reset();
                                         missingKey_.reset();
                                         render();
                                       }});
        chooser->append(*chip);
      }
      page.pack_start(*formLabel(t.jobsCreateJobAddContact()), Gtk::PACK_SHRINK);
      page.pack_start(*chooser, Gtk::PACK_SHRINK);
    } else if (shown) {
      page.pack_start(*formLabel(recipientLabel(*shown)), Gtk::PACK_SHRINK);
    }
    const std::string phone = shown ? shown->phone : std::string();
    const TextMap values =
        shown ? targetValues(draft_, *shown)
              : (draft_.recipientValues.count("") ? draft_.recipientValues.at("") : TextMap{});
    for (const TargetField& one : fields) {
      const std::string label = keyLabel(draft_.selectedTemplate, one.key);
      const auto declared = draft_.selectedTemplate->variable(one.key);
      const auto value = values.find(one.key);
      const std::string key = one.key;
      auto* field = Gtk::make_managed<widgets::AppTextField>(
          texts_, widgets::AppTextFieldOptions{
                      .label = label,
                      .controller = std::make_shared<widgets::TextController>(
                          value == values.end() ? std::string() : value->second),
                      .hint = declared && declared->example ? declared->example : one.placeholder,
                      .helper = declared ? declared->description : std::nullopt,
                      .error = missingKey_ == key ? std::optional(t.jobsCreateJobFillDynamicInfo(label))
                                                  : std::nullopt,
                      .keyboardType = one.type == "email" ? std::optional(widgets::KeyboardType::emailAddress)
                                                          : std::nullopt,
                      .maxLines = one.type == "textarea" ? 3 : 1,
                      .onChanged = [this, phone, key](const std::string& text) {
                        draft_.recipientValues[phone][key] = utils::trimmedCopy(text);
                        missingKey_.reset();
                      }});
      widgets::setAutomationId(*field, "create_job.recipient_field." + key);
      if (focusKey_ == key) focus = &field->editable();
      page.pack_start(*field, Gtk::PACK_SHRINK);
    }
  }
  if (keys.empty() && fields.empty()) {
    page.pack_start(*textLabel(t.jobsTemplateEditorDynamicInfoLabel(), theme::TextRole::bodyMedium,
                               theme::css::kTextSecondary),
                    Gtk::PACK_SHRINK);
  }
  if (focus) {
    Glib::signal_idle().connect_once([focus, alive = alive_.weak()] {
      if (alive.alive()) focus->grab_focus();
    });
  }
}

void CreateJobScreen::planPage(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  const auto count = [](std::size_t n) { return std::to_string(n); };
  std::vector<Gtk::Widget*> rows = {
      sectionRow(t.jobsTemplateQuestionsTitle(), count(draft_.questions.size()), widgets::Glyph::question,
                 TaskSection::questions, "questions"),
      sectionRow(t.jobsTemplateDataFieldsTitle(), count(draft_.dataFields.size()),
                 widgets::Glyph::clipboardText, TaskSection::data, "data"),
      sectionRow(t.jobsTemplateOutcomesTitle(), count(draft_.outcomes.size()), widgets::Glyph::checkSquare,
                 TaskSection::outcomes, "outcomes"),
      sectionRow(t.jobsTabConstraints(), std::nullopt, widgets::Glyph::shield, TaskSection::limits,
                 "limits")};
  page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
  auto* tools = Gtk::make_managed<widgets::IntegrationToolsTile>(
      ref_, texts_,
      widgets::IntegrationToolsTileOptions{.choice = draft_.mcpServerSelections,
                                           .onTap = [this] { openToolPicker(); }});
  widgets::setAutomationId(*tools, "call-task-integration-tools");
  page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{tools}),
                  Gtk::PACK_SHRINK);
}

void CreateJobScreen::openToolPicker() {
  toolPicker_.open(texts_, context_, container_,
                   ToolPickerCoverOptions{.initialSelection = draft_.mcpServerSelections,
                                          .audience = ConnectedToolsAudience::callTask,
                                          .fallbackRoute = routes::jobCreate.str(),
                                          .keep =
                                              [this](std::vector<MCPServerSelection> choice) {
                                                draft_.mcpServerSelections = std::move(choice);
                                              },
                                          .onClosed =
                                              [this] {
                                                focusAfterRender_ = "call-task-integration-tools";
                                                render();
                                              }});
}

void CreateJobScreen::listPage(Gtk::Box& page, TaskSection section) {
  const AppLocalizations& t = *texts_;
  const TextMap values = withRecipientValues(draft_, draft_.variableValues);
  std::vector<Gtk::Widget*> rows;
  const auto row = [&](const std::string& title, std::optional<std::string> subtitle) {
    rows.push_back(Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.title = substituteVariables(title, values),
                                       .subtitle = std::move(subtitle),
                                       .subtitleMaxLines = 3}));
  };
  switch (section) {
    case TaskSection::questions:
      for (const JobQuestion& one : draft_.questions) row(one.question, one.purpose);
      break;
    case TaskSection::data:
      for (const JobDataField& one : draft_.dataFields) {
        row(one.description.value_or(keyLabel(draft_.selectedTemplate, one.key)),
            one.type ? std::optional(jobDataFieldTypeLabel(t, *one.type)) : std::nullopt);
      }
      break;
    case TaskSection::outcomes:
      for (const JobOutcome& one : draft_.outcomes) {
        row(one.description.value_or(keyLabel(draft_.selectedTemplate, one.outcome)), one.nextAction);
      }
      break;
    default: {
      const JobConstraints& limits = draft_.constraints;
      for (const std::string& one : limits.doNotShare.value_or(std::vector<std::string>{}))
        row(one, std::nullopt);
      for (const std::string& one : limits.doNotDiscuss.value_or(std::vector<std::string>{}))
        row(one, std::nullopt);
      break;
    }
  }
  if (rows.empty()) {
    page.pack_start(
        *textLabel(sectionTitle(t, section), theme::TextRole::bodyMedium, theme::css::kTextSecondary),
        Gtk::PACK_SHRINK);
    return;
  }
  page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain),
                  Gtk::PACK_SHRINK);
}

void CreateJobScreen::timingPage(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  page.pack_start(*formLabel(t.jobsCreatejobscreenWhenToCallLabel()), Gtk::PACK_SHRINK);
  auto* choice = Gtk::make_managed<widgets::WrapBox>(8, 8);
  widgets::setAutomationId(*choice, "create_job.timing.when");
  auto* now = Gtk::make_managed<widgets::AppChip>(
      t, widgets::AppChipOptions{
             .label = t.jobsCreatejobscreenCallNow(), .selected = !draft_.scheduledAt, .onTap = [this] {
               draft_.scheduledAt.reset();
               render();
             }});
  widgets::setAutomationId(*now, "create_job.timing.now");
  choice->append(*now);
  auto* later = Gtk::make_managed<widgets::AppChip>(
      t, widgets::AppChipOptions{.label = t.jobsCreateJobScheduleCall(),
                                 .selected = draft_.scheduledAt.has_value(),
                                 .onTap = [this] { pickSchedule(); }});
  widgets::setAutomationId(*later, "create_job.timing.schedule");
  choice->append(*later);
  page.pack_start(*choice, Gtk::PACK_SHRINK);
  if (draft_.scheduledAt) {
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    line->pack_start(*widgets::makeGlyph(widgets::Glyph::calendarBlank, 16), Gtk::PACK_SHRINK);
    auto* when = textLabel(i18n::formatDateTime(widgets::formatScopeOf(t), wall(*draft_.scheduledAt)),
                           theme::TextRole::bodyMedium);
    when->set_hexpand(true);
    line->pack_start(*when, Gtk::PACK_EXPAND_WIDGET);
    auto* change = textButton(t.jobsScheduleChangeTime(), std::nullopt, "create_job.timing.change");
    change->signal_clicked().connect([this] { pickSchedule(); });
    line->pack_start(*change, Gtk::PACK_SHRINK);
    page.pack_start(*line, Gtk::PACK_SHRINK);
  }

  // The caller id: automatic, or one of the numbers that may be shown.
  auto* gap = Gtk::make_managed<Gtk::Box>();
  gap->set_size_request(-1, 12);
  page.pack_start(*gap, Gtk::PACK_SHRINK);
  callerIdSelector(page);
}

Gtk::Widget* CreateJobScreen::callerIdField(const std::string& text, Gtk::Widget* leading,
                                            std::function<void()> onTap) {
  // Read only, in the look of a text field; with `onTap` the whole field is one button.
  const AppLocalizations& t = *texts_;
  auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  Gtk::Widget* icon = leading ? leading : widgets::makeGlyph(widgets::Glyph::phoneOutgoing, 20);
  icon->set_valign(Gtk::ALIGN_CENTER);
  field->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* label = textLabel(t.jobsCreatejobscreenCallerIdLabel(), theme::TextRole::labelSmall,
                          theme::css::kTextSecondary);
  label->set_line_wrap(false);
  words->pack_start(*label, Gtk::PACK_SHRINK);
  auto* value = Gtk::make_managed<Gtk::Label>(text);
  value->set_xalign(0);
  value->set_ellipsize(Pango::ELLIPSIZE_END);
  theme::applyTextRole(*value, theme::TextRole::bodyLarge);
  widgets::setAutomationId(*value, "create_job.caller.text");
  words->pack_start(*value, Gtk::PACK_SHRINK);
  field->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  if (onTap) {
    auto* chevron = widgets::makeGlyph(widgets::Glyph::caretRight, 18);
    chevron->set_valign(Gtk::ALIGN_CENTER);
    field->pack_start(*chevron, Gtk::PACK_SHRINK);
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(
      *field, widgets::AppCardOptions{.padding = widgets::Insets::symmetric(16, 10),
                                      .radius = 12,
                                      .onTap = std::move(onTap),
                                      .accessibleName = t.jobsCreatejobscreenCallerIdLabel() + ", " + text});
  widgets::setAutomationId(*card, "create_job.caller.field");
  return card;
}

void CreateJobScreen::callerIdSelector(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  const CallerIdBlock block = callerIdBlock(ref_.read(registeredNumbersProvider), draft_.callerId);
  if (block.resetChoice) {
    // A choice that can no longer be shown falls back to automatic once this frame is drawn.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this] {
          draft_.callerId.reset();
          render();
        },
        *this));
  }
  switch (block.kind) {
    case CallerIdBlockKind::loading: {
      auto* ring = Gtk::make_managed<Gtk::Spinner>();
      ring->set_size_request(20, 20);
      ring->start();
      page.pack_start(*callerIdField(t.jobsCreatejobscreenCallerIdAuto(), ring, {}), Gtk::PACK_SHRINK);
      return;
    }
    case CallerIdBlockKind::failed: {
      page.pack_start(*callerIdField(t.jobsCreatejobscreenCallerIdAuto(), nullptr, {}), Gtk::PACK_SHRINK);
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* failed =
          textLabel(t.jobsCallerIdLoadFailed(), theme::TextRole::bodySmall, theme::css::kDangerText);
      failed->set_hexpand(true);
      widgets::setAutomationId(*failed, "create_job.caller.failed");
      row->pack_start(*failed, Gtk::PACK_EXPAND_WIDGET);
      auto* retry = textButton(t.commonRetry(), widgets::Glyph::arrowClockwise, "create_job.caller.retry");
      retry->signal_clicked().connect([this] { container_.invalidate(registeredNumbersProvider); });
      row->pack_start(*retry, Gtk::PACK_SHRINK);
      page.pack_start(*row, Gtk::PACK_SHRINK);
      return;
    }
    case CallerIdBlockKind::choose:
      page.pack_start(*callerIdField(callerIdFieldText(t, block, draft_.callerId), nullptr,
                                     [this, block] { showCallerIdSheet(block); }),
                      Gtk::PACK_SHRINK);
      return;
    case CallerIdBlockKind::none: {
      auto* tile = Gtk::make_managed<widgets::AppListTile>(
          t, widgets::AppListTileOptions{.icon = widgets::Glyph::warningCircle,
                                         .iconColor = widgets::ThemeColor::role(&theme::AppColors::warning),
                                         .title = noCallerIdTitle(t, block),
                                         .subtitle = noCallerIdHint(t, block),
                                         .chevron = true,
                                         .onTap = [this] { context_.router().push(routes::profileTab(2)); },
                                         .subtitleMaxLines = 2});
      widgets::setAutomationId(*tile, "create_job.caller.none");
      page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(std::vector<Gtk::Widget*>{tile}),
                      Gtk::PACK_SHRINK);
      return;
    }
  }
}

void CreateJobScreen::showCallerIdSheet(const CallerIdBlock& block) {
  engine::spawn(
      [](CreateJobScreen* self, CallerIdBlock block) -> engine::Task<void> {
        const std::shared_ptr<const AppLocalizations> texts = self->texts_;
        const std::optional<std::string> current = self->draft_.callerId;
        const widgets::ModalContext modal{self->context_.router().rootNavigator(), texts, *self};
        // The sheet answers with the number chosen, or "" for automatic.
        engine::Task<std::optional<std::string>> sheet = widgets::showAppBottomSheet<std::string>(
            modal,
            [texts, block, current](engine::DialogHandle handle) -> Gtk::Widget* {
              const AppLocalizations& t = *texts;
              const auto tile = [&](const std::string& title, const std::string& subtitle, bool selected,
                                    const std::string& answer, const std::string& id) {
                Gtk::Widget* mark = nullptr;
                if (selected) {
                  mark = widgets::makeGlyph(widgets::Glyph::check, 20);
                  theme::setCssClass(*mark, theme::css::kTintText);
                }
                auto* row = Gtk::make_managed<widgets::AppListTile>(
                    t,
                    widgets::AppListTileOptions{.icon = widgets::Glyph::phoneOutgoing,
                                                .title = title,
                                                .subtitle = subtitle,
                                                .trailing = mark,
                                                .onTap = [handle, answer] { handle.close(std::any(answer)); },
                                                .selected = selected});
                widgets::setAutomationId(*row, "create_job.caller.sheet." + id);
                return row;
              };
              std::vector<Gtk::Widget*> rows;
              rows.push_back(tile(t.jobsCreatejobscreenCallerIdAuto(),
                                  t.jobsCreatejobscreenCallerIdAutoHint(), !current, "", "auto"));
              for (const ProfileRegisteredNumber& one : block.selectable) {
                rows.push_back(tile(one.label, PhoneNumberService::formatForDisplayLtr(one.number),
                                    current == one.number, one.number, contactDigits(one.number)));
              }
              auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
              column->pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);
              // The verified numbers a prepaid call refuses, so that the user knows why they are missing.
              for (const ProfileRegisteredNumber& one : block.blocked) {
                auto* refused = Gtk::make_managed<widgets::AppListTile>(
                    t, widgets::AppListTileOptions{
                           .icon = widgets::Glyph::phoneOutgoing,
                           .title = one.label.empty() ? PhoneNumberService::formatForDisplayLtr(one.number)
                                                      : one.label,
                           .subtitle = t.prepaidCallerIdNoneEligible(),
                           .enabled = false,
                           .subtitleMaxLines = 2});
                column->pack_start(*refused, Gtk::PACK_SHRINK);
              }
              column->show_all();
              return column;
            },
            widgets::BottomSheetOptions{.title = texts->jobsCallerIdSheetTitle()});
        const std::optional<std::string> chosen = co_await std::move(sheet);
        if (!chosen) co_return;
        if (chosen->empty()) {
          self->draft_.callerId.reset();
        } else {
          self->draft_.callerId = *chosen;
        }
        self->render();
      }(this, block),
      alive_, "job caller id");
}

void CreateJobScreen::pickSchedule() {
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const widgets::CivilDateTime now = widgets::civilNow();
        widgets::CivilDateTime initial = now;
        if (self->draft_.scheduledAt) {
          const std::int64_t seconds =
              std::chrono::duration_cast<std::chrono::seconds>(self->draft_.scheduledAt->time_since_epoch())
                  .count();
          if (GDateTime* local = g_date_time_new_from_unix_local(seconds)) {
            initial = widgets::CivilDateTime{g_date_time_get_year(local), g_date_time_get_month(local),
                                             g_date_time_get_day_of_month(local), g_date_time_get_hour(local),
                                             g_date_time_get_minute(local)};
            g_date_time_unref(local);
          }
        } else {
          initial.hour = std::min(initial.hour + 1, 23);
        }
        widgets::CivilDateTime latest = now;
        latest.year += 1;
        const widgets::ModalContext modal{self->context_.router().rootNavigator(), self->texts_, *self};
        engine::Task<std::optional<widgets::CivilDateTime>> picking = widgets::showGlassDateTimePicker(
            modal, initial, now, latest, self->texts_->jobsCreateJobScheduleCall());
        const std::optional<widgets::CivilDateTime> chosen = co_await std::move(picking);
        if (!chosen) co_return;
        GDateTime* local =
            g_date_time_new_local(chosen->year, chosen->month, chosen->day, chosen->hour, chosen->minute, 0);
        if (!local) co_return;
        const std::int64_t seconds = g_date_time_to_unix(local);
        g_date_time_unref(local);
        self->draft_.scheduledAt = utils::UtcInstant(std::chrono::seconds(seconds));
        self->render();
      }(this),
      alive_, "schedule job");
}

void CreateJobScreen::stylePage(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  page.pack_start(*formLabel(t.jobsCreatejobscreenToneLabel()), Gtk::PACK_SHRINK);
  auto* tones = Gtk::make_managed<widgets::WrapBox>(8, 8);
  widgets::setAutomationId(*tones, "create_job.style.tones");
  for (const char* tone : kTones) {
    const std::string id = tone;
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{
               .label = jobToneLabel(t, id), .selected = draft_.tone == id, .onTap = [this, id] {
                 draft_.tone = id;
                 render();
               }});
    widgets::setAutomationId(*chip, "create_job.style.tone." + id);
    tones->append(*chip);
  }
  page.pack_start(*tones, Gtk::PACK_SHRINK);
  auto* persona = Gtk::make_managed<widgets::AppTextField>(
      texts_,
      widgets::AppTextFieldOptions{.label = t.jobsTemplateEditorPersonaLabel(),
                                   .controller = std::make_shared<widgets::TextController>(draft_.persona),
                                   .hint = t.jobsTemplateEditorPersonaHint(),
                                   .capitalization = widgets::Capitalization::sentences,
                                   .maxLines = 4,
                                   .minLines = 1,
                                   .onChanged = [this](const std::string& text) { draft_.persona = text; }});
  widgets::setAutomationId(*persona, "create_job.style.persona");
  page.pack_start(*persona, Gtk::PACK_SHRINK);
  const std::string inherited =
      draft_.selectedTemplate ? draft_.selectedTemplate->aiModel.value_or("") : std::string();
  auto* model = Gtk::make_managed<AIModelDropdown>(
      texts_, container_,
      AIModelDropdownOptions{.service = "job_call",
                             .label = t.aiVoiceSettingsScreenModelLabel(),
                             .value = draft_.aiModel,
                             .inherited = inherited,
                             .onChanged = [this](const std::string& chosen) {
                               // The voice follows the model when the catalogue is at hand; nothing waits for
                               // it.
                               const engine::AsyncValue<AIModelsResponse> catalogue =
                                   container_.read(aiModelOptionsProvider("job_call"));
                               selectAIModel(draft_, catalogue.valueOrNull(), chosen);
                               render();
                             }});
  page.pack_start(*model, Gtk::PACK_SHRINK);
  auto* voice = Gtk::make_managed<AIVoiceDropdown>(
      texts_, container_,
      AIVoiceDropdownOptions{.service = "job_call",
                             .label = t.aiVoicePickerLabel(),
                             .model = draft_.aiModel,
                             .inherited = inherited,
                             .voice = draft_.aiVoice,
                             .onChanged = [this](const std::string& chosen) { draft_.aiVoice = chosen; }});
  page.pack_start(*voice, Gtk::PACK_SHRINK);
}

void CreateJobScreen::reviewPage(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  TextMap values = draft_.variableValues;
  if (const CreateJobTarget* shown = previewTarget(draft_)) {
    for (auto& [key, value] : targetValues(draft_, *shown)) values[key] = value;
  }
  const auto resolved = [&values](const std::string& text) { return substituteVariables(text, values); };
  auto* objective = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  objective->pack_start(*formLabel(t.jobsCreateJobObjective()), Gtk::PACK_SHRINK);
  auto* said = textLabel(resolved(utils::trimmedCopy(draft_.objective)), theme::TextRole::titleMedium);
  widgets::setAutomationId(*said, "create_job.review.objective");
  objective->pack_start(*said, Gtk::PACK_SHRINK);
  page.pack_start(*Gtk::make_managed<widgets::AppCard>(*objective), Gtk::PACK_SHRINK);

  const std::string who = draft_.targets.size() == 1
                              ? recipientLabel(draft_.targets.front())
                              : t.jobsDetailRecipientCount(static_cast<std::int64_t>(draft_.targets.size()));
  const std::string when = draft_.scheduledAt
                               ? i18n::formatDateTime(widgets::formatScopeOf(t), wall(*draft_.scheduledAt))
                               : t.jobsCreatejobscreenCallNow();
  std::vector<Gtk::Widget*> rows = {
      sectionRow(t.jobsCreateJobAddContact(), who, widgets::Glyph::users, TaskSection::people,
                 "review.people"),
      sectionRow(t.jobsCreatejobscreenWhenToCallLabel(), when, widgets::Glyph::clock, TaskSection::timing,
                 "review.timing"),
      sectionRow(t.jobsCreatejobscreenCallerIdLabel(),
                 draft_.callerId ? PhoneNumberService::formatForDisplayLtr(*draft_.callerId)
                                 : t.jobsCreatejobscreenCallerIdAuto(),
                 widgets::Glyph::phoneOutgoing, TaskSection::timing, "review.caller")};
  page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows), Gtk::PACK_SHRINK);

  std::vector<Gtk::Widget*> instructions;
  const auto lines = [&](const std::string& title, const std::vector<std::string>& items, const char* id) {
    if (items.empty()) return;
    std::string joined;
    for (const std::string& item : items) {
      if (!joined.empty()) joined += "\n";
      joined += resolved(item);
    }
    auto* tile = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.title = title, .subtitle = joined, .subtitleMaxLines = 12});
    widgets::setAutomationId(*tile, std::string("create_job.review.") + id);
    instructions.push_back(tile);
  };
  std::vector<std::string> questions;
  for (const JobQuestion& one : draft_.questions) questions.push_back(one.question);
  std::vector<std::string> data;
  for (const JobDataField& one : draft_.dataFields) {
    data.push_back(one.description.value_or(keyLabel(draft_.selectedTemplate, one.key)));
  }
  std::vector<std::string> outcomes;
  for (const JobOutcome& one : draft_.outcomes) {
    outcomes.push_back(one.description.value_or(keyLabel(draft_.selectedTemplate, one.outcome)));
  }
  lines(t.jobsTabQuestions(), questions, "questions");
  lines(t.jobsTabData(), data, "data");
  lines(t.jobsTabOutcomes(), outcomes, "outcomes");
  if (hasConstraints(draft_)) {
    instructions.push_back(sectionRow(t.jobsTabConstraints(), std::nullopt, widgets::Glyph::shield,
                                      TaskSection::limits, "review.limits"));
  }
  if (!instructions.empty()) {
    page.pack_start(*formLabel(t.jobsCallInstructions()), Gtk::PACK_SHRINK);
    page.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(instructions, widgets::kDividerIndentPlain),
                    Gtk::PACK_SHRINK);
  }
  costEstimate(page);
}

void CreateJobScreen::costEstimate(Gtk::Box& page) {
  const AppLocalizations& t = *texts_;
  page.pack_start(*formLabel(t.jobsCostEstimateTitle()), Gtk::PACK_SHRINK);
  const auto note = [&](const std::string& text, const char* id) {
    auto* label = textLabel(text, theme::TextRole::bodySmall, theme::css::kTextSecondary);
    widgets::setAutomationId(*label, std::string("create_job.estimate.") + id);
    page.pack_start(*label, Gtk::PACK_SHRINK);
  };
  const bool ready = !draft_.targets.empty() && !utils::trimmedCopy(draft_.objective).empty();
  if (!ready) {
    note(t.jobsCostEstimateNeedsInput(), "needs_input");
    return;
  }
  const engine::AsyncValue<SubscriptionsData> account = ref_.read(subscriptionsProvider);
  const SubscriptionsData* data = account.valueOrNull();
  if (!data && account.isLoading() && !account.hasError()) {
    auto* reserved = Gtk::make_managed<Gtk::Box>();
    reserved->set_size_request(-1, 36);
    page.pack_start(*reserved, Gtk::PACK_SHRINK);
    return;
  }
  std::optional<CallQuoteTarget> target;
  if (data && data->billingWallet) {
    try {
      target = CallQuoteTarget::jobDraft(buildJobRequest(draft_, flow_->requestId(), profileName()).toJson());
    } catch (const FormatError&) {
      target.reset();
    }
  }
  if (!target) {
    note(t.jobsCostEstimateUnavailable(), "unavailable");
    return;
  }
  if (!quoteRequested_) {
    auto* ask = textButton(t.prepaidQuoteJobCheck(), widgets::Glyph::calculator, "create_job.estimate.ask");
    ask->signal_clicked().connect([this] {
      quoteRequested_ = true;
      render();
    });
    page.pack_start(*Gtk::make_managed<widgets::ColumnStartButton>(*ask), Gtk::PACK_SHRINK);
    return;
  }
  note(t.prepaidQuoteDraftFirstRecipient(
           PhoneNumberService::formatForDisplayLtr(draft_.targets.front().phone)),
       "first");
  auto* preview = Gtk::make_managed<widgets::CallQuotePreview>(
      engine::Ref(container_), texts_, context_.router().rootNavigator(),
      CallQuotePreviewConfig{
          .target = target,
          .compact = true,
          .loadQuote = widgets::CallQuotePreview::loaderOf(container_.read(apiClientProvider)),
          .now = container_.read(wallClockProvider),
          .walletRevision = data->billingWallet->revision()});
  widgets::setAutomationId(*preview, "create_job.estimate.quote");
  page.pack_start(*preview, Gtk::PACK_SHRINK);
  note(t.prepaidQuoteNote(), "note");
}

void CreateJobScreen::showFailure(const DraftFailure& failure) {
  switch (failure.kind) {
    case DraftFailureKind::objective:
      objectiveError_ = failure.message;
      editingObjective_ = true;
      focusAfterRender_ = "create_job.objective";
      section_ = TaskSection::draft;
      break;
    case DraftFailureKind::details: {
      const std::vector<TargetField> fields = targetFields(draft_);
      const bool recipientField =
          failure.key && std::any_of(fields.begin(), fields.end(),
                                     [&](const TargetField& field) { return field.key == *failure.key; });
      if (failure.key && !recipientField) {
        if (std::find(draft_.variableKeys.begin(), draft_.variableKeys.end(), *failure.key) ==
            draft_.variableKeys.end()) {
          draft_.variableKeys.push_back(*failure.key);
        }
      }
      if (failure.recipientPhone) draft_.detailsRecipientPhone = failure.recipientPhone;
      focusKey_ = failure.key;
      missingKey_ = failure.key;
      section_ = TaskSection::details;
      break;
    }
    case DraftFailureKind::people:
      recipientError_ = failure.message;
      section_ = TaskSection::people;
      break;
  }
  render();
}

void CreateJobScreen::handleSubmit() {
  const JobSubmissionFlowState& state = flow_->state();
  if (handlingSubmit_ || state.blocked()) return;
  const AppLocalizations& t = *texts_;
  if (const auto failure = checkRecipients(t, draft_)) {
    showFailure(*failure);
    return;
  }
  if (const auto failure = validateDraft(t, draft_, false)) {
    showFailure(*failure);
    return;
  }
  if (section_ != TaskSection::review) {
    open(TaskSection::review);
    return;
  }
  handlingSubmit_ = true;
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        struct Release {
          bool& flag;
          ~Release() { flag = false; }
        } release{self->handlingSubmit_};
        const engine::AsyncValue<RegisteredNumbersData> numbers =
            self->container_.read(registeredNumbersProvider);
        if (const RegisteredNumbersData* data = numbers.valueOrNull();
            data && selectableCallerIds(data->registeredNumbers).empty()) {
          widgets::AppNotificationOverlay::show(
              *self, noSelectableCallerIdMessage(t, data->registeredNumbers,
                                                 t.phoneRecentsviewPleaseVerifyANumberForOutbou()));
          self->context_.router().push(routes::profileSelectNumber.str());
          co_return;
        }
        engine::Task<bool> consenting =
            onboarding::ensureJobCallingConsent(self->container_, self->context_.router());
        if (!co_await std::move(consenting)) co_return;
        const nlohmann::json body =
            buildJobRequest(self->draft_, self->flow_->requestId(), self->profileName()).toJson();
        engine::Task<std::optional<nlohmann::json>> launching =
            self->flow_->launch(body, self->callingWindowConfirm());
        engine::JobOutcome<std::optional<nlohmann::json>> launched =
            co_await engine::settle(std::move(launching));
        if (launched.failed()) {
          static_cast<void>(invalidateAIModelOptionsOnRefusal(self->container_, launched.error()));
          widgets::showApiErrorNotification(*self, t, launched.error(),
                                            {.prefix = t.jobsCreatejobscreenFailedToCreateJob()});
          co_return;
        }
        std::optional<nlohmann::json> reply = launched.take();
        if (reply) self->finish(*reply);
      }(this),
      alive_, "create job");
}

JobSubmissionFlow::Confirm CreateJobScreen::callingWindowConfirm() {
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  return [modal, texts = texts_](const CallingWindowPrompt& prompt) {
    return confirmCallOutsideHours(modal, texts, prompt);
  };
}

void CreateJobScreen::finish(const nlohmann::json& reply) {
  // The new task shows in the activity feed and the category views as well as in the jobs list.
  engine::spawn(container_.read(actionsFeedProvider.notifier()).refresh(), "actions feed refresh");
  engine::spawn(container_.read(categorizedActionsProvider.notifier()).refresh(),
                "categorized actions refresh");
  if (reply.is_object() && (reply.contains("targets") || reply.contains("total_targets"))) {
    try {
      container_.read(jobsListProvider.notifier()).upsert(JobSummary::fromJson(engine::JsonReader(reply)));
    } catch (...) {
      // A reply that does not read as a row only waits for the refresh below.
    }
  }
  engine::spawn(
      [](engine::ProviderContainer* container) -> engine::Task<void> {
        engine::Task<void> refreshing = container->read(jobsListProvider.notifier()).refresh();
        engine::JobOutcome<void> refreshed = co_await engine::settle(std::move(refreshing));
        static_cast<void>(refreshed);
      }(&container_),
      "jobs refresh after create");
  allowExit_ = true;
  widgets::AppNotificationOverlay::show(*this, texts_->jobsCreateSuccess());
  if (const std::optional<std::string> id = JobCreationSubmission::jobIdOf(reply)) {
    context_.router().replace(routes::job(*id));
  } else {
    BackNavigation::popOrGo(context_, routes::actions.str());
  }
}

void CreateJobScreen::saveAsTemplate() {
  if (savingTemplate_ || flow_->state().submitting || utils::trimmedCopy(draft_.objective).empty()) return;
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->context_.router().rootNavigator(), self->texts_, *self};
        const JobTemplate* own = replaceableTemplate(self->draft_);
        engine::Task<std::optional<TemplateSaveChoice>> asking =
            showSaveTemplateSheet(modal, self->texts_, initialSaveChoice(self->draft_),
                                  own ? std::optional(own->name.value_or("")) : std::nullopt);
        const std::optional<TemplateSaveChoice> choice = co_await std::move(asking);
        if (!choice || self->savingTemplate_) co_return;
        const bool update = savesAsUpdate(self->draft_, *choice);
        const JobTemplate made = templateFromDraft(
            self->draft_, *choice,
            std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
        self->savingTemplate_ = true;
        self->render();
        JobTemplatesNotifier& templates = self->container_.read(jobTemplatesProvider.notifier());
        engine::Task<JobTemplate> saving =
            update ? templates.update(made.templateId, made) : templates.create(made);
        engine::JobOutcome<JobTemplate> saved = co_await engine::settle(std::move(saving));
        self->savingTemplate_ = false;
        if (saved.failed()) {
          static_cast<void>(invalidateAIModelOptionsOnRefusal(self->container_, saved.error()));
          widgets::showApiErrorNotification(*self, t, saved.error(),
                                            {.prefix = t.jobsFailedToSaveTemplate()});
          self->render();
          co_return;
        }
        self->draft_.selectedTemplate = saved.take();
        self->seed_ = reseeded(self->draft_, self->seed_);
        self->render();
        widgets::AppNotificationOverlay::show(*self, t.jobsTemplateSaved(), false, true);
      }(this),
      alive_, "save job draft as template");
}

void CreateJobScreen::loadPending() {
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        engine::Task<void> loading = self->flow_->loadPending();
        co_await std::move(loading);
      }(this),
      alive_, "job journal read");
}

void CreateJobScreen::recover(bool resend) {
  engine::spawn(
      [](CreateJobScreen* self, bool resend) -> engine::Task<void> {
        engine::ProviderContainer& container = self->container_;
        engine::Router& router = self->context_.router();
        std::function<engine::Task<bool>()> consent = [&container, &router] {
          return onboarding::ensureJobCallingConsent(container, router);
        };
        engine::Task<std::optional<nlohmann::json>> recovering =
            self->flow_->recover(resend, self->callingWindowConfirm(), consent);
        std::optional<nlohmann::json> reply = co_await std::move(recovering);
        if (reply) self->finish(*reply);
      }(this, resend),
      alive_, "job recovery");
}

void CreateJobScreen::discardPending() {
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->context_.router().rootNavigator(), self->texts_, *self};
        engine::Task<bool> asking =
            widgets::showAppConfirmDialog(modal, {.title = t.jobsSubmissionDiscard(),
                                                  .message = t.jobsSubmissionDiscardBody(),
                                                  .confirmLabel = t.commonDiscard(),
                                                  .destructive = true});
        if (!co_await std::move(asking)) co_return;
        engine::Task<void> discarding = self->flow_->discard();
        co_await std::move(discarding);
      }(this),
      alive_, "job journal discard");
}

void CreateJobScreen::testCall() {
  if (testCalling_) return;
  const AppLocalizations& t = *texts_;
  if (const auto failure = validateDraft(t, draft_, true)) {
    showFailure(*failure);
    return;
  }
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const engine::AsyncValue<RegisteredNumbersData> numbers =
            self->container_.read(registeredNumbersProvider);
        if (const RegisteredNumbersData* data = numbers.valueOrNull();
            data && selectableCallerIds(data->registeredNumbers).empty()) {
          widgets::AppNotificationOverlay::show(
              *self, noSelectableCallerIdMessage(t, data->registeredNumbers, t.jobsTestCallNoNumber()));
          self->context_.router().push(routes::profileSelectNumber.str());
          co_return;
        }
        engine::Task<bool> asking = checkMicrophonePermission(MicrophonePermissionContext::phoneCall);
        if (!co_await std::move(asking)) co_return;
        self->testCalling_ = true;
        self->renderFooter();
        const nlohmann::json request = buildTestCallRequest(self->draft_, self->profileName()).toJson();
        std::shared_ptr<VoIPService> voip = self->container_.read(voipServiceProvider);
        engine::Task<void> calling =
            voip->makeCall("job_test", MakeCallOptions{.jobTest = request, .surfaceStartupErrors = true});
        engine::JobOutcome<void> called = co_await engine::settle(std::move(calling));
        self->testCalling_ = false;
        self->renderFooter();
        if (called.failed()) {
          static_cast<void>(invalidateAIModelOptionsOnRefusal(self->container_, called.error()));
          if (!callStartErrorNeedsOwnMessage(called.error())) {
            widgets::showApiErrorNotification(*self, t, called.error(), {.prefix = t.jobsTestCallError()});
          }
        }
      }(this),
      alive_, "job test call");
}

}  // namespace velmora::jobs
