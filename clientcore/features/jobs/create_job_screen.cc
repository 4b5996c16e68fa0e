/*
 * Runs the wizard for a new call job, one section of the draft at a time between a header and a
 * footer. Edits go into draft_, while marks_ holds what concerns only the drawing, such as errors,
 * the next focus and the preview of bulk numbers; a render rebuilds the page from both. Sending,
 * the journal of an unfinished submission and template saves belong to the notifier behind
 * wizard(), whose changes come back through watchProviders(). Whatever waits for a dialog or the
 * service runs as a task bound to alive_.
 */
#include "clientcore/features/jobs/create_job_screen.h"

#include <glibmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/navigation/feature_consent_gates.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/providers/caller_id_choice.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/page_frame.h"
#include "clientcore/features/jobs/state/microphone_permission.h"
#include "clientcore/features/jobs/templates/state/job_templates_notifier.h"
#include "clientcore/features/jobs/templates/widgets/save_template_sheet.h"
#include "clientcore/features/jobs/widgets/calling_window_dialog.h"
#include "clientcore/features/jobs/widgets/confirm_then.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_bars.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_dialogs.h"
#include "clientcore/features/jobs/widgets/create_job/create_job_pages.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::jobs {

CreateJobScreen::CreateJobScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      texts_(std::move(texts)),
      context_(std::move(context)),
      container_(container),
      ref_(container) {
  widgets::setAutomationId(*this, "create_job");
  wizard().begin();
  // Taken before anything can edit the draft, since dirty() later measures the draft against it.
  seed_ = seedOf(draft_);
  listenToFields();
  buildLayout();
  // Comes after the layout, as the callbacks fill body_ and footer_.
  watchProviders();
  // The first frame is drawn directly; later ones are queued through render().
  renderNow();
  show_all();

  // After the first frame: the journal, then the templates.
  Glib::signal_idle().connect_once([this, alive = alive_.weak()] {
    // The idle callback is not tied to the widget and can run after it is gone. The weak token has
    // to be asked before anything touches the screen.
    if (!alive.alive()) return;
    loadPending();
    refreshTemplates("create job templates");
  });
}

// Copies the text fields into the draft as they change and keeps the subscriptions in listening_.
// The bodies redraw at most the footer while the user types.
void CreateJobScreen::listenToFields() {
  listening_.push_back(marks_.objective->changes().listen([this](const std::string& text) {
    draft_.objective = text;
    if (marks_.objectiveError) {
      marks_.objectiveError.reset();
    }
    // Only the footer: a full render would replace the very page the user is typing in.
    renderFooter();
  }));
  listening_.push_back(
      marks_.context->changes().listen([this](const std::string& text) { draft_.context = text; }));
  // After a sign-out and a sign-in the estimate is asked for again: it spends the new account's quotes.
  listening_.push_back(container_.read(sessionPresenceProvider)->changes().listen([this] {
    // Nothing to do as long as no estimate was asked for. Otherwise the mark is cleared, so that
    // the review section asks again, now if it is showing and else when it is next drawn.
    if (!marks_.quoteRequested) return;
    marks_.quoteRequested = false;
    if (section_ == TaskSection::review) render();
  }));
  listening_.push_back(marks_.bulk->changes().listen([this](const std::string& text) {
    draft_.bulkNumbers = text;
    // A preview belongs to the text it was made from. Without this the footer's button would add
    // the numbers of the former text.
    marks_.preview.reset();
    marks_.recipientError.reset();
    renderFooter();
  }));
}

// The body scrolls and the footer stays in place below it. Both are members that later renders
// empty and refill, so this layout is built once; the header is not part of it and is packed by
// renderHeader().
void CreateJobScreen::buildLayout() {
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
}

// Each list of data redraws only the section that shows it: templates, timing or review. The
// availability of the service affects every section and so redraws whichever is open.
void CreateJobScreen::watchProviders() {
  engine::watchWidget(ref_, createJobProvider, GTK_WIDGET(gobj()), [this](const CreateJobState& state) {
    // A change of the submission or of the template save renders the page; the rehearsal call only the
    // bottom bar.
    if (state.submissionRevision == drawnSubmission_ && state.savingTemplate == drawnSaving_) {
      renderFooter();
      return;
    }
    // Stored before the render is asked for, so that the next state is compared with the one about
    // to be drawn. The revision number stands in for comparing the submission itself.
    drawnSubmission_ = state.submissionRevision;
    drawnSaving_ = state.savingTemplate;
    render();
  });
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
}

void CreateJobScreen::refreshTemplates(const char* label) {
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        engine::Task<void> refreshing = self->container_.read(jobTemplatesProvider.notifier()).refresh();
        engine::JobOutcome<void> refreshed = co_await engine::settle(std::move(refreshing));
        // The outcome is dropped, so a failed refresh does not fail the task. The page goes by
        // what the templates' own state says.
        static_cast<void>(refreshed);
      }(this),
      alive_, label);
}

// Measured against the seed and not against an empty draft: applying or saving a template moves
// the seed along.
bool CreateJobScreen::dirty() const { return draftIsDirty(draft_, seed_); }

bool CreateJobScreen::jobsAvailable() const {
  return container_.read(serviceAvailabilityProvider).isAvailable("job_call");
}

std::optional<std::string> CreateJobScreen::profileName() const {
  // Read only when someone already loaded it: the wizard never loads the profile for a name.
  if (!container_.holds(profileProvider)) return std::nullopt;
  // The check above has to come before this, because the read itself would start the load. A name
  // made of blanks counts as none.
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
  // Unlike profileName(), this reads the profile whether or not it was loaded before. As long as
  // there is no value, the locale decides the region.
  std::optional<std::string> country;
  if (const BasicProfile* loaded = profile.valueOrNull(); loaded && loaded->country.size() == 2) {
    country = loaded->country;
  }
  return PhoneNumberService::defaultRegion(texts_->localeName(), country);
}

// Escape without Ctrl or Alt goes one step back. The base class gets the key first, and back()
// runs only if it was not used there.
bool CreateJobScreen::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape && !(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
    if (Gtk::Box::on_key_press_event(event)) return true;
    back();
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

// Switches to a section and queues its drawing. The section and both focus marks are in place
// before the queued render reads them.
void CreateJobScreen::open(TaskSection section, std::optional<std::string> focusKey) {
  // The focus leaves the page that goes: to the new header's back button, from where Tab goes on into the
  // page and Escape climbs again.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  marks_.focusAfterRender = "create_job.back";
  section_ = section;
  // Also replaces an earlier key: opening a section without one clears it, so an old request
  // cannot move the focus there.
  marks_.focusKey = std::move(focusKey);
  render();
}

// From an inner section this climbs to its parent; from the draft, the topmost one, it leaves the
// wizard. Only a changed draft with no submission running or blocked brings up the question about
// discarding.
void CreateJobScreen::back() {
  if (section_ != TaskSection::draft) {
    open(parentSection(section_));
    return;
  }
  const JobSubmissionFlowState& state = submission();
  // allowExit_ is set once the user agreed to discard or the job was created, so that the question
  // is not put again on the way out.
  if (allowExit_ || state.submitting || state.blocked() || !dirty()) {
    leave();
    return;
  }
  confirmDiscard();
}

void CreateJobScreen::leave() { BackNavigation::popOrGo(context_, routes::jobs.str()); }

void CreateJobScreen::confirmDiscard() {
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  // Qualified with the namespace because the member function of the same name hides the free one
  // in here.
  engine::spawn(jobs::confirmDiscard(modal, texts_->jobsDiscardDraftTitle(), texts_->jobsDiscardDraftBody(),
                                     [this] {
                                       allowExit_ = true;
                                       leave();
                                     }),
                alive_, "discard job draft");
}

void CreateJobScreen::render() {
  // Rebuilt once the handler that asked for it has returned: the control it came from goes with the page.
  queuedRender_.request();
}

// Draws the header, the page, the notice and the footer from the current state. A submission that
// needs recovery puts its panel in place of the section, and while the journal is being read the
// page stays empty, so that no section can be worked on before it is known whether an earlier
// submission is open.
void CreateJobScreen::renderNow() {
  // The picker stands in place of the page; closing it renders again.
  if (toolPicker_.isOpen()) return;
  renderHeader();
  widgets::clear(body_);
  // The former page went with the clear above, so page_ is good only until the next render.
  page_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // The id ends in the number of the enumerator, so renumbering TaskSection changes the ids.
  widgets::setAutomationId(*page_,
                           std::string("create_job.page.") + std::to_string(static_cast<int>(section_)));
  body_.pack_start(*page_, Gtk::PACK_SHRINK);
  const JobSubmissionFlowState& state = submission();
  if (state.recoveryRequired()) {
    page_->pack_start(*makeCreateJobRecoveryPanel(*texts_, state,
                                                  {.onLoad = [this] { loadPending(); },
                                                   .onCheck = [this] { recover(false); },
                                                   .onRetry = [this] { recover(true); },
                                                   .onDiscard = [this] { discardPending(); }}),
                      Gtk::PACK_SHRINK);
  } else if (!state.loadingPending) {
    renderPage();
  }
  // Packed into the body and not into the page, so the notice stands below the recovery panel as
  // well as below a section.
  if (!jobsAvailable()) {
    auto* notice = wizardText(texts_->jobsCallsUnavailableNotice(), theme::TextRole::bodyMedium);
    auto* card = Gtk::make_managed<widgets::AppCard>(*notice);
    widgets::setAutomationId(*card, "create_job.unavailable");
    body_.pack_start(*card, Gtk::PACK_SHRINK);
    card->set_margin_top(8);
  }
  body_.show_all();
  renderFooter();
  // Comes last because the control may sit in the page or in the footer, and both have to be built
  // and shown before it can take the focus.
  if (marks_.focusAfterRender) focusWizardControl(*this, *page_, footer_, *marks_.focusAfterRender);
  // Each request counts once. Left set, it would pull the focus away from the user at every later
  // render.
  marks_.focusAfterRender.reset();
}

// Bundles what the drawing helpers need. The callbacks capture the screen, so they must not be
// used after it; render asks for a queued drawing, so a control may call it from its own handler.
CreateJobPage CreateJobScreen::page() {
  return CreateJobPage{
      .texts = texts_,
      .context = context_,
      .container = container_,
      .ref = ref_,
      .draft = draft_,
      .marks = marks_,
      .open = [this](TaskSection section,
                     std::optional<std::string> focusKey) { open(section, std::move(focusKey)); },
      .render = [this] { render(); }};
}

void CreateJobScreen::renderPage() {
  // The target of the estimate is a function and not a value, so it is worked out from the draft
  // as it stands when the review section asks for it.
  const CreateJobPageActions actions{
      .editDetail = [this](const std::string& key) { editDetail(key); },
      .selectTemplate = [this](std::optional<JobTemplate> chosen) { selectTemplate(std::move(chosen)); },
      .retryTemplates = [this] { refreshTemplates("create job templates retry"); },
      .selectRecipient = [this](const std::string& number,
                                const std::optional<std::string>& name) { applySelection(number, name); },
      .pickTools = [this] { openToolPicker(); },
      .timing = {.pickSchedule = [this] { pickSchedule(); },
                 .chooseCallerId = [this](const CallerIdBlock& block) { chooseCallerId(block); }},
      .review = {.quoteTarget = [this] { return wizard().quoteTarget(draft_, profileName()); },
                 .loadQuote = wizard().quoteLoader()}};
  page_->pack_start(*makeCreateJobPage(section_, page(), actions), Gtk::PACK_SHRINK);
}

void CreateJobScreen::renderHeader() {
  // Saving needs an objective and neither a submission nor another save on its way.
  // saveAsTemplate() checks the same three things again.
  const bool canSave = !utils::trimmedCopy(draft_.objective).empty() && !submission().submitting &&
                       !wizard().state().savingTemplate;
  // The header is a child of this box and not of body_, so clearing the body does not reach it.
  // Without this every render would add another header.
  if (header_) gtk_widget_destroy(GTK_WIDGET(header_->gobj()));
  header_ = makeCreateJobHeader(page(), CreateJobHeaderOptions{.section = section_,
                                                               .blocked = submission().blocked(),
                                                               .canSave = canSave,
                                                               .onBack = [this] { back(); },
                                                               .onSave = [this] { saveAsTemplate(); }});
  pack_start(*header_, Gtk::PACK_SHRINK);
  // pack_start() places the header after the background that buildLayout() packed, so it has to be
  // moved to the top each time.
  reorder_child(*header_, 0);
  header_->show_all();
}

// Also runs without a page render, on typing and on changes of the rehearsal call, so it takes its
// state afresh. While a submission is blocked the footer stays empty, which leaves no button to
// send with.
void CreateJobScreen::renderFooter() {
  widgets::clear(footer_);
  const CreateJobState& state = wizard().state();
  if (state.submission.blocked()) return;
  fillCreateJobFooter(footer_, page(),
                      CreateJobFooterOptions{.section = section_,
                                             .submitting = state.submission.submitting,
                                             .testCalling = state.testCalling,
                                             .available = jobsAvailable(),
                                             .onTestCall = [this] { testCall(); },
                                             .onSubmit = [this] { handleSubmit(); },
                                             .onPreviewOrAdd = [this] { previewOrAddNumbers(); }});
  footer_.show_all();
}

void CreateJobScreen::editDetail(const std::string& key) {
  // The key is listed in the draft before the section opens, so that it is there when the focus is
  // to go to it.
  listVariableKey(draft_, key);
  open(TaskSection::details, key);
}

// Applies a template, or clears the present one when nothing is chosen. The user is asked first
// only if the draft has moved away from its seed.
void CreateJobScreen::selectTemplate(std::optional<JobTemplate> chosen) {
  // The two choices put different parts at stake: a new template is measured by the full
  // signature, clearing by that of the extras.
  const bool changes = chosen ? fullSignature(draft_) != seed_.full : extrasSignature(draft_) != seed_.extras;
  // Shared by both ways on: run at once when there are no changes, or by the task once the user
  // has agreed.
  const auto apply = [this](const std::optional<JobTemplate>& choice) {
    applyTemplate(draft_, choice, profileName());
    marks_.editingObjective = false;
    // Set after the draft was filled, and from it. The field listeners then write the same text
    // back, so draft and fields agree.
    marks_.objective->setText(draft_.objective);
    marks_.context->setText(draft_.context);
    // A template without an objective keeps the error, as the objective is still missing.
    if (!utils::trimmedCopy(draft_.objective).empty()) marks_.objectiveError.reset();
    // The marks from here on speak of the former draft's details and numbers and would point at
    // things the new one may not have.
    marks_.missingKey.reset();
    marks_.focusKey.reset();
    marks_.preview.reset();
    // Follows the changes above, so that the applied template becomes the starting point for later
    // comparisons.
    seed_ = reseeded(draft_, seed_);
    section_ = TaskSection::draft;
    render();
  };
  if (!changes) {
    apply(chosen);
    return;
  }
  // The choice and the function are passed as parameters and so live in the coroutine's frame;
  // apply is a local of this method and is gone while the dialog waits.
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

// addRecipient() decides and changes the draft; this gives each refusal its notice. A refusal
// returns before the marks and the search field are touched, so the text stays there to be
// corrected.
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
  // The new recipient is the last target, so the chip to focus has the last index: with three
  // targets its id ends in 2.
  marks_.recipientError.reset();
  marks_.preview.reset();
  marks_.number->clear();
  // The search is cleared and lets the keyboard go: it lands on the new recipient's chip, one Tab before the
  // search again.
  marks_.focusAfterRender = "create_job.people.chip." + std::to_string(draft_.targets.size() - 1);
  render();
}

// One button with two meanings. Without a preview it makes one from the text; with a preview it
// adds the numbers found and leaves the rest in the field.
void CreateJobScreen::previewOrAddNumbers() {
  if (marks_.preview) {
    addTargets(draft_, marks_.preview->targets());
    // Taken out before the reset below, which destroys the preview it comes from.
    const std::string remaining = marks_.preview->remainingInput();
    marks_.preview.reset();
    marks_.recipientError.reset();
    // The listener on this field copies the text into the draft, so only what was not added
    // remains there too.
    marks_.bulk->setText(remaining);
    marks_.preview.reset();
    render();
    return;
  }
  marks_.preview = previewBulkNumbers(*texts_, draft_, phoneRegion());
  render();
}

// The choice is stored in the draft without a drawing, since renderNow() does nothing while the
// picker is open. The drawing follows when it closes, with the focus back on the control for the
// tools.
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
                                                marks_.focusAfterRender = "call-task-integration-tools";
                                                render();
                                              }});
}

void CreateJobScreen::pickSchedule() {
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const widgets::ModalContext modal{self->context_.router().rootNavigator(), self->texts_, *self};
        engine::Task<std::optional<utils::UtcInstant>> picking =
            pickJobSchedule(modal, self->texts_, self->draft_.scheduledAt);
        const std::optional<utils::UtcInstant> chosen = co_await std::move(picking);
        // Dismissing the picker keeps the time that was set before.
        if (!chosen) co_return;
        self->draft_.scheduledAt = *chosen;
        self->render();
      }(this),
      alive_, "schedule job");
}

// The block is handed to the task by value, as the caller's reference need not last as long as the
// sheet is open.
void CreateJobScreen::chooseCallerId(const CallerIdBlock& block) {
  engine::spawn(
      [](CreateJobScreen* self, CallerIdBlock block) -> engine::Task<void> {
        const widgets::ModalContext modal{self->context_.router().rootNavigator(), self->texts_, *self};
        engine::Task<std::optional<std::string>> sheet =
            chooseJobCallerId(modal, self->texts_, std::move(block), self->draft_.callerId);
        const std::optional<std::string> chosen = co_await std::move(sheet);
        // There are three answers: no value means the sheet was dismissed and changes nothing, an
        // empty string clears the caller id, and any other text becomes the new one.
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

// Leads to the section where the failure can be put right. It sets section_ itself instead of
// calling open(), which would send the focus to the back button and drop the key to focus.
void CreateJobScreen::showFailure(const DraftFailure& failure) {
  switch (failure.kind) {
    case DraftFailureKind::objective:
      marks_.objectiveError = failure.message;
      marks_.editingObjective = true;
      marks_.focusAfterRender = "create_job.objective";
      section_ = TaskSection::draft;
      break;
    case DraftFailureKind::details: {
      // The missing key is listed first, so that the details section can show it. A failure that
      // names no recipient leaves the one chosen before.
      if (failure.key) listVariableKey(draft_, *failure.key);
      if (failure.recipientPhone) draft_.detailsRecipientPhone = failure.recipientPhone;
      marks_.focusKey = failure.key;
      marks_.missingKey = failure.key;
      section_ = TaskSection::details;
      break;
    }
    case DraftFailureKind::people:
      marks_.recipientError = failure.message;
      section_ = TaskSection::people;
      break;
  }
  render();
}

// True means that the user was sent to another page and the caller must stop. Numbers that are
// still loading or failed to load do not hold the call up; only a known list without a selectable
// number does.
bool CreateJobScreen::sentToVerifyANumber(const std::string& fallback) {
  // Known numbers none of which may be shown: the call could not go out, so the user is sent to verify one.
  const engine::AsyncValue<RegisteredNumbersData> numbers = container_.read(registeredNumbersProvider);
  const RegisteredNumbersData* data = numbers.valueOrNull();
  if (!data || !selectableCallerIds(data->registeredNumbers).empty()) return false;
  widgets::AppNotificationOverlay::show(
      *this, noSelectableCallerIdMessage(*texts_, data->registeredNumbers, fallback));
  context_.router().push(routes::profileSelectNumber.str());
  return true;
}

// Launches only from the review section. With a valid draft, the first press in another section
// opens the review and the next one there starts the job. The checks run each time, so a draft
// changed in between is checked again.
void CreateJobScreen::handleSubmit() {
  if (handlingSubmit_ || submission().blocked()) return;
  const AppLocalizations& t = *texts_;
  // Recipients come before the rest of the draft: if both are wrong, the failure about the
  // recipients is the one shown.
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
  // Set here and not in the task, so that a second press finds it whenever the task gets to run.
  handlingSubmit_ = true;
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        // Clears the flag on each way out of the coroutine, early returns and exceptions included.
        // Without it a declined consent would leave the button without effect.
        struct Release {
          bool& flag;
          ~Release() { flag = false; }
        } release{self->handlingSubmit_};
        // A number to call from comes first, consent second and the launch last, so nothing is
        // sent until both are settled.
        if (self->sentToVerifyANumber(t.phoneRecentsviewPleaseVerifyANumberForOutbou())) co_return;
        engine::Task<bool> consenting =
            onboarding::ensureJobCallingConsent(self->container_, self->context_.router());
        if (!co_await std::move(consenting)) co_return;
        engine::Task<std::optional<CreatedJob>> launching =
            self->wizard().launch(self->draft_, self->profileName(), self->callingWindowConfirm());
        engine::JobOutcome<std::optional<CreatedJob>> launched =
            co_await engine::settle(std::move(launching));
        if (launched.failed()) {
          // Called for its effect on the model options; the user gets the same notice whatever it
          // returns.
          static_cast<void>(invalidateAIModelOptionsOnRefusal(self->container_, launched.error()));
          widgets::showApiErrorNotification(*self, t, launched.error(),
                                            {.prefix = t.jobsCreatejobscreenFailedToCreateJob()});
          co_return;
        }
        std::optional<CreatedJob> created = launched.take();
        // No failure and no job means that nothing was created; the wizard then stays open with
        // the draft as it is.
        if (created) self->finish(*created);
      }(this),
      alive_, "create job");
}

// The function returned holds the modal context and the texts by value, because the notifier calls
// it after this method has returned.
CreateJobNotifier::Confirm CreateJobScreen::callingWindowConfirm() {
  const widgets::ModalContext modal{context_.router().rootNavigator(), texts_, *this};
  return [modal, texts = texts_](const CallingWindowPrompt& prompt) {
    return confirmCallOutsideHours(modal, texts, prompt);
  };
}

// The common end of a launch and of a recovery that produced a job. Leaving is allowed first,
// since the draft still differs from its seed and would bring up the question about discarding.
void CreateJobScreen::finish(const CreatedJob& created) {
  allowExit_ = true;
  widgets::AppNotificationOverlay::show(*this, texts_->jobsCreateSuccess());
  if (created.jobId) {
    // Replaces the wizard instead of going on top of it, so that Back from the job does not return
    // to a draft already sent.
    context_.router().replace(routes::job(*created.jobId));
  } else {
    // Without an id there is no job page to open.
    BackNavigation::popOrGo(context_, routes::actions.str());
  }
}

// Asks how to save, builds the template from the draft and hands it to the notifier, either as an
// update or as a new one.
void CreateJobScreen::saveAsTemplate() {
  if (wizard().state().savingTemplate || submission().submitting ||
      utils::trimmedCopy(draft_.objective).empty())
    return;
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal{self->context_.router().rootNavigator(), self->texts_, *self};
        // Null when the draft has no template that may be replaced; the sheet then gets no name
        // for one.
        const JobTemplate* own = replaceableTemplate(self->draft_);
        engine::Task<std::optional<TemplateSaveChoice>> asking =
            showSaveTemplateSheet(modal, self->texts_, initialSaveChoice(self->draft_),
                                  own ? std::optional(own->name.value_or("")) : std::nullopt);
        const std::optional<TemplateSaveChoice> choice = co_await std::move(asking);
        // Asked a second time because another save may have started while the sheet was open.
        if (!choice || self->wizard().state().savingTemplate) co_return;
        const bool update = savesAsUpdate(self->draft_, *choice);
        JobTemplate made = templateFromDraft(
            self->draft_, *choice,
            std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
        engine::Task<std::optional<JobTemplate>> saving =
            self->wizard().saveTemplate(std::move(made), update);
        engine::JobOutcome<std::optional<JobTemplate>> saved = co_await engine::settle(std::move(saving));
        if (saved.failed()) {
          static_cast<void>(invalidateAIModelOptionsOnRefusal(self->container_, saved.error()));
          widgets::showApiErrorNotification(*self, t, saved.error(),
                                            {.prefix = t.jobsFailedToSaveTemplate()});
          self->render();
          co_return;
        }
        std::optional<JobTemplate> kept = saved.take();
        if (!kept) co_return;
        // The order counts: the seed is renewed from a draft that already refers to the saved
        // template.
        self->draft_.selectedTemplate = std::move(kept);
        self->seed_ = reseeded(self->draft_, self->seed_);
        self->render();
        widgets::AppNotificationOverlay::show(*self, t.jobsTemplateSaved(), false, true);
      }(this),
      alive_, "save job draft as template");
}

// Nothing is drawn from here. What the journal holds reaches the page through the watch on the
// notifier's state, and the recovery panel uses the same call to try the reading again.
void CreateJobScreen::loadPending() {
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        engine::Task<void> loading = self->wizard().loadPending();
        co_await std::move(loading);
      }(this),
      alive_, "job journal read");
}

// Behind both the check and the retry button of the recovery panel, which differ only in whether
// the submission may be sent again. A job that comes out of either ends the wizard like a normal
// launch.
void CreateJobScreen::recover(bool resend) {
  engine::spawn(
      [](CreateJobScreen* self, bool resend) -> engine::Task<void> {
        engine::ProviderContainer& container = self->container_;
        engine::Router& router = self->context_.router();
        // Refers to the container and the router directly, so asking for consent does not go
        // through the screen.
        std::function<engine::Task<bool>()> consent = [&container, &router] {
          return onboarding::ensureJobCallingConsent(container, router);
        };
        engine::Task<std::optional<CreatedJob>> recovering =
            self->wizard().recover(resend, self->callingWindowConfirm(), consent);
        std::optional<CreatedJob> created = co_await std::move(recovering);
        if (created) self->finish(*created);
      }(this, resend),
      alive_, "job recovery");
}

// Drops the pending submission after a yes. The draft is left alone, and the page follows the
// notifier's state.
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
        engine::Task<void> discarding = self->wizard().discard();
        co_await std::move(discarding);
      }(this),
      alive_, "job journal discard");
}

// Starts the rehearsal call from the present draft. It needs no recipients, so checkRecipients()
// is not asked, and validateDraft() gets true here where handleSubmit() passes false.
void CreateJobScreen::testCall() {
  if (wizard().state().testCalling) return;
  const AppLocalizations& t = *texts_;
  if (const auto failure = validateDraft(t, draft_, true)) {
    showFailure(*failure);
    return;
  }
  engine::spawn(
      [](CreateJobScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        if (self->sentToVerifyANumber(t.jobsTestCallNoNumber())) co_return;
        // The microphone is asked for only after a usable number is known, so nobody grants it for
        // a call that could not start.
        engine::Task<bool> asking = checkMicrophonePermission(MicrophonePermissionContext::phoneCall);
        if (!co_await std::move(asking)) co_return;
        engine::Task<void> calling = self->wizard().testCall(self->draft_, self->profileName());
        engine::JobOutcome<void> called = co_await engine::settle(std::move(calling));
        if (called.failed()) {
          static_cast<void>(invalidateAIModelOptionsOnRefusal(self->container_, called.error()));
          // Failures picked out by this check get no notice from the screen; the others are shown
          // with the prefix of the test call.
          if (!callStartErrorNeedsOwnMessage(called.error())) {
            widgets::showApiErrorNotification(*self, t, called.error(), {.prefix = t.jobsTestCallError()});
          }
        }
      }(this),
      alive_, "job test call");
}

}  // namespace velmora::jobs
