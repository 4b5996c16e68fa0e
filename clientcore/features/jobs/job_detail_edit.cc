// JobDetailScreen's edit mode: the form of a task that has not ended, its header (close and save), the
// question before edits are dropped, and the save, which asks first outside the recipients' calling hours.
#include <functional>
#include <optional>
#include <utility>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/busy_button.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/jobs/job_detail_screen.h"
#include "clientcore/features/jobs/state/calling_window_prompt.h"
#include "clientcore/features/jobs/widgets/calling_window_dialog.h"
#include "clientcore/features/jobs/widgets/confirm_then.h"
#include "clientcore/features/jobs/widgets/job_detail_dialogs.h"
#include "clientcore/features/jobs/widgets/job_edit_form.h"
#include "engine/async/settle.h"

namespace velmora::jobs {

// Copies the loaded job into draft_ and the text controllers, so that the form works on the copy
// while the notifier's job stays as it was loaded. Without a job, or with one that has ended,
// nothing happens.
void JobDetailScreen::enterEditMode() {
  const JobDetailState& s = notifier().state();
  if (!s.job || s.job->isTerminal()) return;
  draft_ = JobEditDraft::from(*s.job);
  objective_->setText(draft_.objective);
  context_->setText(draft_.context);
  // One controller per target id. Clearing first drops the names typed in an earlier edit that was
  // given up; a target without a name starts with an empty text.
  targetNameControllers_.clear();
  for (const JobTarget& target : s.job->targets)
    targetNameControllers_[target.targetId] =
        std::make_shared<widgets::TextController>(target.name.value_or(""));
  isEditing_ = true;
  isDirty_ = false;
  isSaving_ = false;
  editFormShown_ = false;
  notifier().setEditing(true);
  updateEditHeader();
  render();
}

// Makes new buttons each time and keeps plain pointers to them for markDirty(). The call to
// markDirty() at the end gives them their first state: after enterEditMode() has reset the flags,
// save is disabled and close is enabled.
void JobDetailScreen::updateEditHeader() {
  const AppLocalizations& t = *texts_;
  // A back button of the page's own, so that Escape and Alt+Left ask before edits are dropped too.
  editClose_ = Gtk::make_managed<widgets::AppBackButton>(
      t, widgets::AppBackButtonOptions{.onPressed = [this] { requestExitEdit(); },
                                       .icon = widgets::Glyph::close,
                                       .tooltip = t.commonCancel()});
  widgets::setAutomationId(*editClose_, "jobs.detail.edit.close");
  editSave_ = Gtk::make_managed<widgets::BusyButton>(t.jobDetailScreenSave(), theme::css::kFilledButton);
  widgets::setAutomationId(*editSave_, "jobs.detail.edit.save");
  editSave_->signal_clicked().connect([this] { saveEdit(); });
  setCustomHeader(t.jobsJobDetailEditJob(), editClose_, {editSave_});
  markDirty();
}

// Does nothing before the header has been made and after cancelEdit() has cleared the pointers.
void JobDetailScreen::markDirty() {
  // Called with isDirty_ already set by a change; also refreshes the header's buttons.
  if (!editSave_ || !editClose_) return;
  editSave_->setBusy(isSaving_);
  editSave_->setLabelText(isSaving_ ? texts_->jobDetailScreenSaving() : texts_->jobDetailScreenSave());
  // Save needs a change and no save under way; close is disabled only during a save. With isDirty_
  // and isSaving_ both true, neither button can be pressed.
  editSave_->set_sensitive(isDirty_ && !isSaving_);
  editClose_->set_sensitive(!isSaving_);
}

// A change only ever sets isDirty_: typing a letter and deleting it again still counts as a
// change. Only entering or leaving edit mode resets it.
void JobDetailScreen::renderEditContent(const JobResponse& job) {
  editForm_ =
      Gtk::make_managed<JobEditForm>(texts_, job, draft_,
                                     JobEditFormOptions{.objective = objective_,
                                                        .context = context_,
                                                        .targetNames = targetNameControllers_,
                                                        .onChanged =
                                                            [this] {
                                                              isDirty_ = true;
                                                              markDirty();
                                                            },
                                                        .pickSchedule = [this] { pickScheduleDateTime(); }});
  column().pack_start(*editForm_, Gtk::PACK_SHRINK);
}

// The coroutine gets the page as a parameter, not as a capture: parameters are kept in the
// coroutine's frame, while captures would go with the lambda object at the end of this statement.
void JobDetailScreen::pickScheduleDateTime() {
  run(
      [](JobDetailScreen* self) -> engine::Task<void> {
        const AppLocalizations& t = *self->texts_;
        const widgets::ModalContext modal = self->modal();
        engine::Task<std::optional<utils::UtcInstant>> picking =
            pickCallTime(modal, t.jobsCreateJobScheduleCall(), self->draft_.scheduledAt);
        const std::optional<utils::UtcInstant> chosen = co_await std::move(picking);
        // Edit mode may have ended while the picker was open; the chosen time then no longer
        // belongs to any draft.
        if (!self->isEditing_) co_return;
        if (chosen) {
          self->draft_.scheduledAt = *chosen;
          self->isDirty_ = true;
          self->markDirty();
        }
        // A dismissed picker changes nothing: the selector shows what is set.
        if (self->editForm_) self->editForm_->showScheduleTime();
      }(this),
      "job edit start time");
}

// Leaves at once when nothing was changed and asks first otherwise; during a save the request is
// ignored, so the form stays until the outcome is known.
void JobDetailScreen::requestExitEdit() {
  if (isSaving_) return;
  if (!isDirty_) {
    cancelEdit();
    return;
  }
  run(confirmDiscard(modal(), texts_->commonDiscardChangesTitle(), texts_->jobsDiscardEditsBody(),
                     [this] { cancelEdit(); }),
      "job edit discard");
}

// Used both for dropped edits and after a successful save. The pointers are cleared before
// render(), because the header and form they point to are about to be replaced. draft_ keeps its
// old values until enterEditMode() overwrites it.
void JobDetailScreen::cancelEdit() {
  isEditing_ = false;
  isDirty_ = false;
  editFormShown_ = false;
  editSave_ = nullptr;
  editClose_ = nullptr;
  editForm_ = nullptr;
  notifier().setEditing(false);
  render();
}

void JobDetailScreen::saveEdit() {
  const JobDetailState& s = notifier().state();
  if (!s.job || isSaving_) return;
  // Set before the task starts, so that a second click returns at the check above instead of
  // sending the edits twice.
  isSaving_ = true;
  markDirty();
  run(
      [](JobDetailScreen* self, UpdateJobRequest request) -> engine::Task<void> {
        const widgets::ModalContext modal = self->modal();
        // Outside the recipients' calling hours the service asks first; the user may call anyway.
        const std::function<engine::Task<bool>(const CallingWindowPrompt&)> confirm =
            [modal, texts = self->texts_](const CallingWindowPrompt& prompt) {
              return confirmCallOutsideHours(modal, texts, prompt);
            };
        // Both attempts use the same copied request; only the flag for the calling window differs.
        const std::function<engine::Task<bool>(bool)> send = [self,
                                                              request](bool ignore) -> engine::Task<bool> {
          engine::Task<void> sending =
              self->notifier().saveEdit(ignore ? request.withIgnoreCallingWindow() : request);
          co_await std::move(sending);
          co_return true;
        };
        engine::Task<std::optional<bool>> saving = runWithCallingWindowConfirm<bool>(confirm, send);
        engine::JobOutcome<std::optional<bool>> done = co_await engine::settle(std::move(saving));
        self->isSaving_ = false;
        if (done.failed()) {
          self->markDirty();
          self->notifyFailure(done.error());
          co_return;
        }
        // An empty result is neither a failure nor a save: the form stays open with its draft, and
        // since isDirty_ is still set, save can be pressed again.
        if (!done.value()) {
          self->markDirty();
          co_return;
        }
        self->cancelEdit();
      }(this, jobUpdateRequest(*s.job, draft_)),
      "job edit save");
}

}  // namespace velmora::jobs
