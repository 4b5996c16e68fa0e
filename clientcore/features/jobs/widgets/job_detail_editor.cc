/*
 * Runs the edit mode of a job: enter() copies the job into a draft and text controllers, puts
 * close and save into the page's header and has the page render, which then fetches the form
 * through takeForm(). Edits reach changed(), which marks the draft dirty and so enables Save.
 * save() sends a request built from the loaded job and the draft, and success leaves the mode
 * through cancel(), as a confirmed discard does. The flags editing_, saving_, dirty_ and
 * formShown_ tie these steps together and are reset as a group in enter() and drop().
 */
#include "clientcore/features/jobs/widgets/job_detail_editor.h"

#include <optional>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/features/jobs/state/calling_window_prompt.h"
#include "clientcore/features/jobs/widgets/calling_window_dialog.h"
#include "clientcore/features/jobs/widgets/confirm_then.h"
#include "clientcore/features/jobs/widgets/job_detail_dialogs.h"
#include "clientcore/features/jobs/widgets/job_edit_form.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::jobs {

JobDetailEditor::JobDetailEditor(std::shared_ptr<const AppLocalizations> texts, widgets::AppPage& page,
                                 JobDetailEditorHooks hooks)
    : texts_(std::move(texts)), page_(page), hooks_(std::move(hooks)) {}

// The tasks started here hold a bare pointer to the editor across their waits, so alive_ goes with
// them.
void JobDetailEditor::run(engine::Task<void> task, std::string name) {
  engine::spawn(std::move(task), alive_, std::move(name));
}

widgets::ModalContext JobDetailEditor::modal() {
  return widgets::ModalContext{page_.routeContext().router().rootNavigator(), texts_, page_};
}

void JobDetailEditor::enter(const JobResponse& job) {
  if (job.isTerminal()) return;
  draft_ = JobEditDraft::from(job);
  // The controllers are filled before dirty_ is cleared below, so a change reported by the filling
  // itself would not count as an edit.
  objective_->setText(draft_.objective);
  context_->setText(draft_.context);
  targetNames_.clear();
  // Names are keyed by target id, and a recipient without a name starts with an empty field.
  for (const JobTarget& target : job.targets)
    targetNames_[target.targetId] = std::make_shared<widgets::TextController>(target.name.value_or(""));
  editing_ = true;
  dirty_ = false;
  saving_ = false;
  formShown_ = false;
  hooks_.notifier().setEditing(true);
  updateHeader();
  hooks_.render();
}

void JobDetailEditor::updateHeader() {
  const AppLocalizations& t = *texts_;
  // A back button of the page's own, so that Escape and Alt+Left ask before edits are dropped too.
  close_ = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { requestExit(); },
                                       .icon = widgets::Glyph::close,
                                       .tooltip = t.commonCancel()});
  widgets::setAutomationId(*close_, "jobs.detail.edit.close");
  save_ = Gtk::make_managed<widgets::BusyButton>(t.jobDetailScreenSave(), theme::css::kFilledButton);
  widgets::setAutomationId(*save_, "jobs.detail.edit.save");
  save_->signal_clicked().connect([this] { save(); });
  page_.setCustomHeader(t.jobsJobDetailEditJob(), close_, {save_});
  // Must follow the creation of both buttons, as refreshButtons() does nothing without them. Save
  // starts insensitive because dirty_ is still false.
  refreshButtons();
}

void JobDetailEditor::refreshButtons() {
  // drop() may clear the buttons while a save is under way, and that save still comes through here
  // when it fails.
  if (!save_ || !close_) return;
  save_->setBusy(saving_);
  save_->setLabelText(saving_ ? texts_->jobDetailScreenSaving() : texts_->jobDetailScreenSave());
  save_->set_sensitive(dirty_ && !saving_);
  close_->set_sensitive(!saving_);
}

void JobDetailEditor::changed() {
  // The draft is not compared with the job, so typing a letter and deleting it again still leaves
  // the mode dirty.
  dirty_ = true;
  refreshButtons();
}

Gtk::Widget* JobDetailEditor::takeForm(const JobResponse& job) {
  // One form per mode: a later render gets null and must keep the form it has, so a reload does
  // not replace what the user is typing in.
  if (!editing_ || formShown_) return nullptr;
  formShown_ = true;
  form_ = Gtk::make_managed<JobEditForm>(texts_, job, draft_,
                                         JobEditFormOptions{.objective = objective_,
                                                            .context = context_,
                                                            .targetNames = targetNames_,
                                                            .onChanged = [this] { changed(); },
                                                            .pickSchedule = [this] { pickSchedule(); }});
  return form_;
}

void JobDetailEditor::pickSchedule() {
  // The lambda captures nothing and takes the editor as a parameter: parameters are kept in the
  // coroutine's frame, whereas captures would die with the temporary lambda at the first wait.
  run(
      [](JobDetailEditor* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal = self->modal();
        engine::Task<std::optional<utils::UtcInstant>> picking =
            pickCallTime(modal, t.jobsCreateJobScheduleCall(), self->draft_.scheduledAt);
        const std::optional<utils::UtcInstant> chosen = co_await std::move(picking);
        // The mode may have ended while the picker was open; the draft and the form are then no
        // longer in use.
        if (!self->editing_) co_return;
        if (chosen) {
          self->draft_.scheduledAt = *chosen;
          self->changed();
        }
        // A dismissed picker changes nothing: the selector shows what is set.
        if (self->form_) self->form_->showScheduleTime();
      }(this),
      "job edit start time");
}

void JobDetailEditor::drop() {
  if (!editing_) return;
  // The bare pointers below are cleared with the flags, since the page may destroy those widgets
  // on its next render.
  editing_ = saving_ = dirty_ = formShown_ = false;
  save_ = nullptr;
  close_ = nullptr;
  form_ = nullptr;
  hooks_.notifier().setEditing(false);
}

void JobDetailEditor::requestExit() {
  if (saving_) return;
  if (!dirty_) {
    cancel();
    return;
  }
  run(confirmDiscard(modal(), texts_->commonDiscardChangesTitle(), texts_->jobsDiscardEditsBody(),
                     [this] { cancel(); }),
      "job edit discard");
}

void JobDetailEditor::cancel() {
  // drop() does nothing when the mode has already ended, but the page is asked to render either
  // way.
  drop();
  hooks_.render();
}

void JobDetailEditor::save() {
  const JobDetailState& s = hooks_.notifier().state();
  if (!s.job || saving_) return;
  // Set before the task starts, so a second click returns at the check above. The request is built
  // from the draft as it stands now.
  saving_ = true;
  refreshButtons();
  run(
      [](JobDetailEditor* self, UpdateJobRequest request) -> engine::Task<void> {
        const widgets::ModalContext modal = self->modal();
        // Outside the recipients' calling hours the service asks first; the user may call anyway.
        const std::function<engine::Task<bool>(const CallingWindowPrompt&)> confirm =
            [modal, texts = self->texts_](const CallingWindowPrompt& prompt) {
              return confirmCallOutsideHours(modal, texts, prompt);
            };
        const std::function<engine::Task<bool>(bool)> send = [self,
                                                              request](bool ignore) -> engine::Task<bool> {
          engine::Task<void> sending =
              self->hooks_.notifier().saveEdit(ignore ? request.withIgnoreCallingWindow() : request);
          co_await std::move(sending);
          co_return true;
        };
        engine::Task<std::optional<bool>> saving = runWithCallingWindowConfirm<bool>(confirm, send);
        // Settling turns a thrown failure into a value, so saving_ is reset on both paths; an
        // exception passing straight through would leave both buttons insensitive.
        engine::JobOutcome<std::optional<bool>> done = co_await engine::settle(std::move(saving));
        self->saving_ = false;
        if (done.failed()) {
          self->refreshButtons();
          self->hooks_.failed(done.error());
          co_return;
        }
        // No value means the save was not sent through, as when the user declines the
        // calling-hours question. The form and its edits stay, and Save can be pressed again.
        if (!done.value()) {
          self->refreshButtons();
          co_return;
        }
        self->cancel();
      }(this, jobUpdateRequest(*s.job, draft_)),
      "job edit save");
}

}  // namespace velmora::jobs
