/*
 * Builds the job detail page from the notifier's state: each watched change calls render(), which
 * shows a placeholder, a load error or the job's sections, and then the footer. Actions such as
 * retry, reschedule and export run as coroutines that call the notifier and report failures as
 * notifications. While editor_ is editing, its form takes the column and going back asks the
 * editor first. The filter, expanded positions, requested estimates and budgets are members,
 * because the widgets showing them are rebuilt by render(). The recipients' rows must be detached
 * before the column is cleared.
 */
#include "clientcore/features/jobs/job_detail_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/spinner.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "clientcore/core/api/error_utils.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/views/legal_links_footer.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/features/jobs/state/job_wording.h"
#include "clientcore/features/jobs/widgets/calling_window_dialog.h"
#include "clientcore/features/jobs/widgets/confirm_then.h"
#include "clientcore/features/jobs/widgets/job_detail_dialogs.h"
#include "clientcore/features/jobs/widgets/job_detail_sections.h"
#include "clientcore/features/jobs/widgets/job_result_views.h"
#include "clientcore/features/jobs/widgets/job_skeletons.h"
#include "clientcore/features/jobs/widgets/job_target_estimate_view.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::jobs {
namespace {

constexpr std::string_view kLog = "JobDetailScreen";

// Gives the "id" path parameter, or an empty string when there is no route state or no such
// parameter.
std::string routeId(const RouteContext& context) {
  if (!context.routeState()) return "";
  const auto found = context.routeState()->pathParameters.find("id");
  return found == context.routeState()->pathParameters.end() ? "" : found->second;
}

}  // namespace

// The base class is initialized before the members, so it can still read texts before the pointer
// is moved into texts_.
JobDetailScreen::JobDetailScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                 engine::ProviderContainer& container)
    : AppPage(*texts, context,
              widgets::AppPageOptions{.title = texts->jobsJobDetailJobDetails(),
                                      .automationId = "jobs.detail",
                                      .fallbackLocation = routes::jobs.str(),
                                      .onRefresh = [this] { notifier().refresh(); },
                                      .onBack = [this] { back(); },
                                      .spacing = 16,
                                      .footerAlign = Gtk::ALIGN_CENTER}),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      jobId_(routeId(context)) {
  notifier().start();
  // The state handed to the callback is ignored: render() reads it from the notifier, which lets
  // the idle callbacks below call render() without having a state at hand.
  engine::watchWidget(ref_, jobDetailProvider(jobId_), GTK_WIDGET(gobj()),
                      [this](const JobDetailState&) { render(); });
  show_all();
}

JobDetailScreen::~JobDetailScreen() {
  // The views outlive these members (the page's children go last): they must not look for them.
  for (auto& [id, held] : budgets_) {
    // A view that has already gone has set its entry to null through onGone, so only those still
    // alive need unhooking.
    if (held.view) held.view->onGone = nullptr;
  }
}

// Starts the page's tasks together with alive_. The coroutines hold the page as a plain pointer,
// so start new ones here or pass alive_ to spawn() as the summary link does.
void JobDetailScreen::run(engine::Task<void> task, std::string name) {
  engine::spawn(std::move(task), alive_, std::move(name));
}

widgets::ModalContext JobDetailScreen::modal() {
  return widgets::ModalContext{routeContext().router().rootNavigator(), texts_, *this};
}

// Logs the full description but shows only the public message. A 401 is neither logged nor shown
// here. With a prefix the two are joined by a full stop: "Export failed" and "No connection"
// become "Export failed. No connection".
void JobDetailScreen::notifyFailure(std::exception_ptr error, const std::string& prefix) {
  if (engine::http::hasHttpStatus(error, 401)) return;
  devWarn("Job action failed", kLog, nullptr, engine::describeException(error));
  const std::string message = getPublicErrorMessage(error, *texts_);
  widgets::AppNotificationOverlay::show(*this, prefix.empty() ? message : prefix + ". " + message, true);
}

// Rebuilds the whole menu from the current state. Until a job is there, the menu and the subtitle
// are empty.
void JobDetailScreen::updateHeader() {
  const AppLocalizations& t = *texts_;
  const JobDetailState& s = notifier().state();
  std::vector<widgets::AppHeaderAction> menu;
  std::string subtitle;
  if (s.job) {
    const JobResponse& job = *s.job;
    if (!job.isTerminal())
      menu.push_back({t.jobsJobDetailEditJob(), widgets::Glyph::pencilSimple, [this] { enterEditMode(); }});
    subtitle = t.jobsDetailCreatedOn(
        i18n::formatDateTime(widgets::formatScopeOf(t), jobDetailWall(job.createdAt), true));
    if (job.isInProgress())
      menu.push_back({t.jobsJobDetailPause(), widgets::Glyph::pause, [this] { act("pause"); }});
    // One finished call is enough to offer the export: of three targets, one failed and two still
    // waiting already count as results.
    const bool hasResults = std::any_of(job.targets.begin(), job.targets.end(), [](const JobTarget& target) {
      return target.isCompleted() || target.isFailed();
    });
    if (hasResults) {
      if (s.isExporting) {
        // During an export the entry stays visible with another label and without a callback, so
        // it cannot start a second one.
        menu.push_back({t.jobsDetailExporting(), widgets::Glyph::downloadSimple, nullptr});
      } else {
        menu.push_back({t.jobsExportButton(), widgets::Glyph::downloadSimple, [this] { exportResults(); }});
      }
    }
    const bool cancellable = job.isQueued() || job.isInProgress() || job.isPaused() || job.isScheduled();
    if (cancellable && !job.isTerminal())
      menu.push_back(
          {t.jobsDetailCancelCampaign(), widgets::Glyph::prohibit, [this] { confirmCancel(); }, true});
    // Offered in every state of a loaded job, ended ones included; confirmDelete() picks the
    // wording to match.
    menu.push_back({t.jobsDetailDeleteCampaign(), widgets::Glyph::trash, [this] { confirmDelete(); }, true});
  }
  setHeader(std::move(menu), subtitle);
}

// Loading takes precedence over a load error, and a load error over the job. With none of the
// three the column stays empty.
void JobDetailScreen::render() {
  const AppLocalizations& t = *texts_;
  const JobDetailState& s = notifier().state();
  // The job went (sign-out, refused session): so does its form.
  if (!s.job) editor_.drop();
  if (editor_.editing()) {
    // The dereference relies on the drop above, which ends editing when the job is gone. When
    // takeForm() returns null the column is left untouched, so a state change during editing does
    // not rebuild the form under the user's hands.
    if (Gtk::Widget* form = editor_.takeForm(*s.job)) {
      recipients_.detach();
      clearColumn();
      // A resume or retry button from the last normal render would otherwise remain below the
      // form.
      widgets::clear(footer());
      column().pack_start(*form, Gtk::PACK_SHRINK);
      column().show_all();
    }
    return;
  }
  updateHeader();
  // The recipients' rows stay for the next render.
  recipients_.detach();
  clearColumn();
  Gtk::Box& box = column();
  if (s.isLoading) {
    auto* skeleton = Gtk::make_managed<JobDetailPlaceholder>(t);
    widgets::setAutomationId(*skeleton, "jobs.detail.loading");
    box.pack_start(*skeleton, Gtk::PACK_SHRINK);
  } else if (s.loadError) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        s.loadError, [this] { run(notifier().load(false, false), "job detail retry"); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.jobsJobdetailscreenFailedToLoadJob()});
    widgets::setAutomationId(*error, "jobs.detail.error");
    box.pack_start(*error, Gtk::PACK_SHRINK);
  } else if (s.job) {
    renderContent(*s.job);
  }
  // Runs after every branch, so that buttons of an earlier state also go when the page falls back
  // to loading or an error.
  renderFooter();
  box.show_all();
}

// Fills the cleared column from top to bottom; the order of the calls is the order on the page.
void JobDetailScreen::renderContent(const JobResponse& job) {
  const AppLocalizations& t = *texts_;
  const JobDetailState& s = notifier().state();
  Gtk::Box& box = column();
  // A failed refresh leaves the last loaded job on the page and adds the error above it, while a
  // load error takes the place of the whole content.
  if (s.refreshError) {
    auto* error = Gtk::make_managed<widgets::RecoveryErrorView>(
        s.refreshError, [this] { notifier().refresh(); }, t,
        widgets::RecoveryErrorOptions{.errorTitle = t.jobsJobdetailscreenFailedToLoadJob()});
    widgets::setAutomationId(*error, "jobs.detail.refresh_error");
    box.pack_start(*error, Gtk::PACK_SHRINK);
  }
  box.pack_start(*makeJobDetailHero(t, job), Gtk::PACK_SHRINK);
  // The banner appears only when there is a message for the pause; its action opens the billing
  // settings.
  if (const std::optional<std::string> message = jobPauseMessage(t, job))
    box.pack_start(
        *makeJobPauseBanner(t, job, *message,
                            [this] { routeContext().router().push(routes::settingsBilling.str()); }),
        Gtk::PACK_SHRINK);
  // Decides between the overview of many calls and the view of a single one. Three targets of
  // another type make a batch; one target does not, nor do three under the type "single", which
  // then get no results section below either, as that one needs exactly one target.
  const bool batch = job.targets.size() >= 2 && job.jobType != "single";
  if (batch) box.pack_start(*makeJobDetailOverview(t, job, overview_), Gtk::PACK_SHRINK);
  box.pack_start(*makeJobDetailFacts(t, job), Gtk::PACK_SHRINK);
  if (job.mission && job.mission->context && !job.mission->context->empty()) {
    box.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsJobdetailscreenContext(), nullptr,
                                                                 widgets::Insets{4, 8, 4, 0}),
                   Gtk::PACK_SHRINK);
    box.pack_start(*jobDetailCard(*jobDetailText(*job.mission->context), "jobs.detail.context"),
                   Gtk::PACK_SHRINK);
  }
  if (!job.targets.empty())
    box.pack_start(
        *makeJobRecipients(
            t, job,
            JobRecipientsOptions{
                .filter = targetFilter_,
                .expanded = expanded_,
                .selectFilter = [this](std::string filter) { selectTargetFilter(std::move(filter)); },
                .rows = recipients_}),
        Gtk::PACK_SHRINK);
  if (!batch) {
    if (job.isFailed()) box.pack_start(*makeJobSingleFailureCard(t, job), Gtk::PACK_SHRINK);
    if (Gtk::Widget* shown = makeSingleCallOverview(t, job)) box.pack_start(*shown, Gtk::PACK_SHRINK);
  }
  // The size check also guards the fixed index 0 passed to targetDetail(), which does no range
  // check itself.
  if (!batch && job.targets.size() == 1) {
    box.pack_start(*Gtk::make_managed<widgets::AppSectionHeader>(t.jobsJobdetailscreenResults(), nullptr,
                                                                 widgets::Insets{4, 8, 4, 0}),
                   Gtk::PACK_SHRINK);
    // The failure card above already says why this call failed.
    box.pack_start(*targetDetail(job, 0, !job.isFailed()), Gtk::PACK_SHRINK);
  }
}

// Shows at most one button: resume for a paused job, or else retry for a failed or partially
// completed one that still has failed targets. While loading or after a load error the footer
// stays empty, even if a job is held.
void JobDetailScreen::renderFooter() {
  const AppLocalizations& t = *texts_;
  const JobDetailState& s = notifier().state();
  widgets::clear(footer());
  if (s.job && !s.isLoading && !s.loadError) {
    const JobResponse& job = *s.job;
    if (job.isPaused()) {
      auto* resume = jobDetailButton(t.jobsDetailResumeCampaign(), theme::css::kFilledButton,
                                     widgets::Glyph::play, "jobs.detail.resume");
      resume->set_sensitive(!s.isActing);
      resume->signal_clicked().connect([this] { act("resume"); });
      footer().pack_start(*resume, Gtk::PACK_SHRINK);
    } else if ((job.isFailed() || job.isPartiallyCompleted()) && !notifier().failedTargets().empty()) {
      // While a retry runs, the button stays in place but loses its icon and cannot be pressed.
      auto* retry =
          jobDetailButton(t.jobsJobDetailRetry(), theme::css::kFilledButton,
                          s.isRetrying ? std::nullopt : std::optional(widgets::Glyph::arrowClockwise),
                          "jobs.detail.retry_failed");
      retry->set_sensitive(!s.isRetrying);
      retry->signal_clicked().connect([this] { retryFailed(); });
      footer().pack_start(*retry, Gtk::PACK_SHRINK);
    }
  }
  footer().show_all();
}

// Choosing the current filter again returns early and spares the rebuild. Otherwise the member
// changes at once, and only the widgets wait for the idle callback.
void JobDetailScreen::selectTargetFilter(std::string filter) {
  if (filter == targetFilter_) return;
  targetFilter_ = std::move(filter);
  // The chips are rebuilt by the choice: after the tap, not from inside the chip's own handler. The focus
  // stays on the chosen chip.
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this] {
        render();
        // render() has replaced the chip that was tapped, so the new one is looked up by its
        // automation id: the filter "failed" would be found under
        // "jobs.detail.recipients.filter.failed". If there is none, the focus is left alone.
        auto* chip = dynamic_cast<widgets::AppChip*>(
            widgets::findByAutomationId(*this, "jobs.detail.recipients.filter." + targetFilter_));
        if (chip && chip->tapTarget()) chip->tapTarget()->grab_focus();
      },
      *this));
}

void JobDetailScreen::toggleTarget(std::size_t position) {
  // erase() returns how many entries it removed, so one call both tests and collapses: with
  // position 2 expanded it returns 1 and nothing is inserted; the next tap gets 0 and inserts 2
  // again.
  if (!expanded_.erase(position)) expanded_.insert(position);
  // Rebuilt after the tap that asked for it (tracked: a page that goes first drops the call).
  Glib::signal_idle().connect_once(sigc::track_obj(
      [this, position] {
        render();
        recipients_.reveal(position);
        // Looked up only after render() and reveal(), so that the focus goes to the row as it
        // stands after the rebuild.
        if (Gtk::Widget* row =
                widgets::findByAutomationId(*this, "jobs.detail.target." + std::to_string(position)))
          row->grab_focus();
      },
      *this));
}

// Checks the position against the current job, which may have changed since a row was made. With
// three targets, position 3 or a missing job gives an empty box, so the caller gets a widget in
// every case.
Gtk::Widget* JobDetailScreen::shownTargetDetail(std::size_t position) {
  const std::optional<JobResponse>& job = notifier().state().job;
  if (!job || position >= job->targets.size()) return Gtk::make_managed<Gtk::Box>();
  return targetDetail(*job, position);
}

// Builds a new column for one target. The position must be within job.targets: shownTargetDetail()
// checks it, and renderContent() passes 0 only for a job with one target. The position also forms
// the automation ids of the column and its buttons.
Gtk::Widget* JobDetailScreen::targetDetail(const JobResponse& job, std::size_t position,
                                           bool explainFailure) {
  const AppLocalizations& t = *texts_;
  const JobTarget& target = job.targets[position];
  const std::string id = "jobs.detail.target." + std::to_string(position);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  // A start time alone is not enough: once the call can no longer be moved, the line is left out.
  if (target.scheduledAt && target.isReschedulable()) {
    column->pack_start(
        *jobDetailText(t.jobsTargetScheduledFor(i18n::formatDateTime(
                           widgets::formatScopeOf(t), jobDetailWall(*target.scheduledAt), true)),
                       theme::css::kTextSecondary),
        Gtk::PACK_SHRINK);
  }
  column->pack_start(*makeJobTargetResults(
                         t, target,
                         [this](const std::string& url) {
                           engine::spawn(widgets::openHttpsLink(container_.read(urlLauncherProvider), url),
                                         alive_, "summary link");
                         },
                         explainFailure),
                     Gtk::PACK_SHRINK);
  if (Gtk::Widget* budget = budgetView(job, target)) column->pack_start(*budget, Gtk::PACK_SHRINK);
  // An estimate is offered only for a call that may still be made: the job has not ended, and the
  // target can be rescheduled or has failed.
  if (!job.isTerminal() && (target.isReschedulable() || target.isFailed())) {
    const std::string targetId = target.targetId;
    auto* estimate = Gtk::make_managed<JobTargetEstimateView>(
        texts_, container_, routeContext().router().rootNavigator(),
        JobTargetEstimateOptions{.jobId = job.jobId,
                                 .targetId = targetId,
                                 .quoteIndex = notifier().state().quoteRevision,
                                 .enabled = true,
                                 .requested = estimates_.count(targetId) > 0,
                                 .onRequest = [this, targetId] {
                                   // Remembered by target id, because the view that asked is
                                   // replaced by the next render; its successor is then made with
                                   // requested set. The render waits for idle, so the view is not
                                   // destroyed from within its own callback.
                                   estimates_.insert(targetId);
                                   Glib::signal_idle().connect_once(
                                       sigc::track_obj([this] { render(); }, *this));
                                 }});
    column->pack_start(*estimate, Gtk::PACK_SHRINK);
  }
  if (target.attempts && !target.attempts->empty()) {
    column->pack_start(
        *makeAttemptsTimeline(t, target,
                              [this](const std::string& conversationId) {
                                routeContext().router().push(routes::conversation(conversationId));
                              }),
        Gtk::PACK_SHRINK);
  }
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  const JobDetailState& s = notifier().state();
  // Busy targets are listed by position, so the buttons of one recipient can be blocked while the
  // others stay usable.
  const bool busy = std::find(s.busyTargets.begin(), s.busyTargets.end(), position) != s.busyTargets.end();
  if (target.isFailed()) {
    auto* retry = jobDetailButton(t.jobsTargetRetryCall(), theme::css::kOutlinedButton,
                                  widgets::Glyph::arrowClockwise, id + ".retry");
    // Also blocked while an action on the whole job runs, whereas changing the call time below
    // depends on this target alone.
    retry->set_sensitive(!busy && !s.isActing);
    retry->signal_clicked().connect([this, position] { retryTarget(position); });
    actions->pack_start(*retry, Gtk::PACK_SHRINK);
  }
  if (target.isReschedulable() && job.isScheduleEditable()) {
    auto* change = jobDetailButton(t.jobsTargetChangeCallTime(), theme::css::kOutlinedButton,
                                   widgets::Glyph::calendarBlank, id + ".reschedule");
    change->set_sensitive(!busy);
    change->signal_clicked().connect([this, position] { changeCallTime(position); });
    actions->pack_start(*change, Gtk::PACK_SHRINK);
  }
  if (busy) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    actions->pack_start(*spinner, Gtk::PACK_SHRINK);
  }
  // An empty row would still take up the column's spacing of 12, so it is packed only when it
  // holds something.
  if (!actions->get_children().empty()) column->pack_start(*actions, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*column, id + ".detail");
  return column;
}

// Keeps the budget's state per target in budgets_ and makes a new view for it on each call, so a
// rebuild of the page does not lose what the state holds. Returns null when there is no budget to
// show.
Gtk::Widget* JobDetailScreen::budgetView(const JobResponse& job, const JobTarget& target) {
  // A recipient that was called, or is being called, has a budget; its id must be one the service can name.
  const bool called = target.isInProgress() || (target.attempts && !target.attempts->empty());
  if (!called || target.targetId.empty()) return nullptr;
  Budget& held = budgets_[target.targetId];
  if (!held.state) {
    const std::string id = target.targetId;
    // Finds the view through budgets_ at the time of the change instead of holding a pointer: the
    // view is replaced by later renders, and between two of them there may be none.
    held.state =
        std::make_unique<JobTargetBudget>(container_, job.jobId, id, target.isInProgress(), [this, id] {
          const auto found = budgets_.find(id);
          if (found != budgets_.end() && found->second.view) found->second.view->refresh();
        });
  } else {
    // The state made earlier is kept and only told whether the call is still running.
    held.state->setInProgress(target.isInProgress());
  }
  auto* view = Gtk::make_managed<JobTargetBudgetView>(texts_, *held.state);
  widgets::setAutomationId(*view, "jobs.budget." + target.targetId);
  held.view = view;
  const std::string id = target.targetId;
  view->onGone = [this, id, view] {
    const auto found = budgets_.find(id);
    // Clears the entry only if it still names this view. If view A is followed by B before A is
    // destroyed, the entry already holds B, and A's end must not clear it.
    if (found != budgets_.end() && found->second.view == view) found->second.view = nullptr;
  };
  return view;
}

// Runs a named action on the whole job, such as "pause", "resume", "cancel" or "delete". Success
// shows no notification of its own; only a delete does more and leaves the page, since its job is
// gone.
void JobDetailScreen::act(std::string action) {
  run(
      [](JobDetailScreen* self, std::string action) -> engine::Task<void> {
        engine::Task<void> acting = self->notifier().act(action);
        // settle() turns an exception into an outcome, so that the failure can be worded here
        // instead of ending the coroutine.
        engine::JobOutcome<void> done = co_await engine::settle(std::move(acting));
        if (done.failed()) {
          // Read after the failure, so the wording follows the job's state now and not the one at
          // the time of the click.
          const bool terminal = self->notifier().state().job && self->notifier().state().job->isTerminal();
          if (action == "delete" && deleteRefusedToKeepHistory(done.error())) {
            widgets::AppNotificationOverlay::show(
                *self,
                terminal ? self->texts_->jobsDeleteNotAllowed() : self->texts_->jobsDeleteNotAllowedActive(),
                true);
          } else {
            self->notifyFailure(done.error());
          }
          co_return;
        }
        if (action == "delete") self->leave();
      }(this, std::move(action)),
      "job action");
}

// The action runs only from the callback of the confirmed dialog. The button for declining has its
// own label, since a plain "cancel" could be taken for the cancelling of the job.
void JobDetailScreen::confirmCancel() {
  const AppLocalizations& t = *texts_;
  run(confirmThen(modal(),
                  {.title = t.jobsDetailCancelConfirmTitle(),
                   .message = t.jobsDetailCancelConfirmBody(),
                   .confirmLabel = t.jobsDetailCancelCampaign(),
                   .destructive = true,
                   .cancelText = t.jobsDetailKeepCampaign()},
                  [this] { act("cancel"); }),
      "job cancel");
}

void JobDetailScreen::confirmDelete() {
  if (!notifier().state().job) return;
  const AppLocalizations& t = *texts_;
  const JobResponse& job = *notifier().state().job;
  // Selects the message for a job that still has calls ahead or under way. It is fixed when the
  // dialog opens and does not follow later changes.
  const bool active = job.isScheduled() || job.isQueued() || job.isInProgress() || job.isPaused();
  run(confirmThen(
          modal(),
          {.title = t.jobsJobdetailscreenDeleteJob(),
           .message = active ? t.jobsDetailDeleteActiveConfirmBody() : t.jobsDetailDeleteConfirmBody(),
           .confirmLabel = t.jobsDetailDeleteCampaign(),
           .destructive = true},
          [this] { act("delete"); }),
      "job delete");
}

// The positions are collected before the question and passed along. With three failed calls, the
// dialog names three, those three are retried and the notification says three, even if the state
// changes while the dialog is open.
void JobDetailScreen::retryFailed() {
  const std::vector<std::size_t> positions = notifier().failedTargets();
  if (positions.empty() || notifier().state().isRetrying) return;
  run(
      [](JobDetailScreen* self, std::vector<std::size_t> positions) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const auto count = static_cast<std::int64_t>(positions.size());
        const widgets::ModalContext modal = self->modal();
        engine::Task<bool> asking = widgets::showAppConfirmDialog(
            modal, {.title = t.jobDetailScreenRetryFailedCalls(count),
                    .message = t.jobsJobdetailscreenThisWillRetryAllFailedTarget(),
                    .confirmLabel = t.jobsRetryCallsConfirm()});
        if (!co_await std::move(asking)) co_return;
        engine::Task<void> retrying = self->notifier().retryTargets(positions);
        engine::JobOutcome<void> done = co_await engine::settle(std::move(retrying));
        if (done.failed()) {
          self->notifyFailure(done.error());
          co_return;
        }
        widgets::AppNotificationOverlay::show(*self, t.jobsJobdetailscreenRetryingFailedCalls(count));
      }(this, positions),
      "job retry failed");
}

// Retries one call without asking first, through the notifier's action text: position 2 is sent as
// "retry:2". It does not use the page's own act(), because a success is confirmed with a
// notification here.
void JobDetailScreen::retryTarget(std::size_t position) {
  run(
      [](JobDetailScreen* self, std::size_t position) -> engine::Task<void> {
        engine::Task<void> retrying = self->notifier().act("retry:" + std::to_string(position));
        engine::JobOutcome<void> done = co_await engine::settle(std::move(retrying));
        if (done.failed()) {
          self->notifyFailure(done.error());
          co_return;
        }
        widgets::AppNotificationOverlay::show(*self, self->texts_->jobsJobdetailscreenRetryingFailedCalls(1));
      }(this, position),
      "job retry target");
}

// Picks a new time for one target and sends it, with the question about calling hours in between
// if needed. A dismissed picker ends the task without a request.
void JobDetailScreen::changeCallTime(std::size_t position) {
  run(
      [](JobDetailScreen* self, std::size_t position) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        // Without a start of its own the picker opens an hour ahead.
        const std::optional<JobResponse>& job = self->notifier().state().job;
        // The job is read only before the first suspension, as the state may be replaced while the
        // picker is open; afterwards only the position is used. The cast brings the clock's time
        // to the precision of UtcInstant.
        const std::optional<utils::UtcInstant> initial =
            job ? JobDetailNotifier::rescheduleStart(
                      *job, position,
                      std::chrono::time_point_cast<utils::UtcInstant::duration>(
                          utils::UtcInstant::clock::now()))
                : std::nullopt;
        const widgets::ModalContext modal = self->modal();
        engine::Task<std::optional<utils::UtcInstant>> picking =
            pickCallTime(modal, t.jobsTargetChangeCallTime(), initial);
        const std::optional<utils::UtcInstant> chosen = co_await std::move(picking);
        if (!chosen) co_return;
        const RescheduleTargetRequest request{.scheduledAt = *chosen};
        // Outside the recipient's calling hours the service asks first; the user may call anyway.
        const std::function<engine::Task<bool>(const CallingWindowPrompt&)> confirm =
            [modal, texts = self->texts_](const CallingWindowPrompt& prompt) {
              return confirmCallOutsideHours(modal, texts, prompt);
            };
        // The request is copied into the callback, so a second attempt with ignore set starts from
        // the same chosen time.
        const std::function<engine::Task<bool>(bool)> send = [self, position,
                                                              request](bool ignore) -> engine::Task<bool> {
          engine::Task<void> sending =
              self->notifier().reschedule(position, ignore ? request.withIgnoreCallingWindow() : request);
          co_await std::move(sending);
          co_return true;
        };
        engine::Task<std::optional<bool>> rescheduling = runWithCallingWindowConfirm<bool>(confirm, send);
        engine::JobOutcome<std::optional<bool>> done = co_await engine::settle(std::move(rescheduling));
        // Only a failure is reported; a sent change and a declined question both end without a
        // notification.
        if (done.failed()) self->notifyFailure(done.error());
      }(this, position),
      "job reschedule");
}

// Returns when there is no job or an export is already running. The file is fetched first and the
// place to save it is asked for afterwards, so a failed fetch never opens the file dialog.
void JobDetailScreen::exportResults() {
  if (!notifier().state().job || notifier().state().isExporting) return;
  run(
      [](JobDetailScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const std::shared_ptr<engine::platform::FileSelector> selector =
            self->container_.read(fileSelectorProvider);
        const std::string name = JobDetailNotifier::exportFileName(self->notifier().jobId());
        engine::Task<std::string> fetching = self->notifier().fetchExport();
        engine::JobOutcome<std::string> csv = co_await engine::settle(std::move(fetching));
        if (csv.failed()) {
          self->notifyFailure(csv.error(), t.jobsExportFailed());
          co_return;
        }
        // Without a file selector there is no exception to describe, so only the general export
        // message is shown.
        if (!selector) {
          widgets::AppNotificationOverlay::show(*self, t.jobsExportFailed(), true);
          co_return;
        }
        engine::Task<bool> saving = saveJobExport(selector, t.jobsExportButton(), name, csv.take());
        engine::JobOutcome<bool> written = co_await engine::settle(std::move(saving));
        // The bool inside the outcome is not looked at: a save that returns false without an error
        // ends without a notification.
        if (written.failed()) self->notifyFailure(written.error(), t.jobsExportFailed());
      }(this),
      "job export");
}

// Hands the loaded job to the editor; without one the call does nothing.
void JobDetailScreen::enterEditMode() {
  if (const std::optional<JobResponse>& job = notifier().state().job) editor_.enter(*job);
}

// Serves the page's back action. While editing, one press only asks the editor to close its form
// and does not leave the page as well.
void JobDetailScreen::back() {
  if (editor_.editing()) {
    editor_.requestExit();
    return;
  }
  leave();
}

}  // namespace velmora::jobs
