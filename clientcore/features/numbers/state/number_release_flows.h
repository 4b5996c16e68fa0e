#pragma once

// The state of the two release dialogs of a rented number, without a widget.
//
// NumberReleaseScheduleFlow previews the release the service proposes and confirms it on request. A
// confirmation is sent under one request id per previewed (release-at text, preview version): confirming
// the same preview again, after a failure or a fresh preview of the same version, reuses the id, so that
// the service sees one request; another preview gets a new id. Any failure clears the schedule and keeps
// the answer's "code" for the message.
//
// NumberReleaseStatusFlow only reads a release's progress, never starts one. An answer must be about the
// target's purchase, and once a release was shown every later answer must be that same release; anything
// else is a failure that keeps the release shown before.
//
// Each runs one request at a time (a call while busy returns at once) and tells its owner after every change.
// The owner (the dialog) starts the work with its own lifetime, so nothing resumes into a closed dialog.
// They stay the dialog's: the status flow only reads while shown, and the schedule flow's one write is the
// registered numbers' own work (RegisteredNumberWritesNotifier::releaseConfirm), which lands without it.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/models/numbers/number_release.h"
#include "clientcore/core/models/numbers/number_release_schedule.h"
#include "clientcore/core/models/numbers/number_release_target.h"
#include "engine/async/task.h"

namespace velmora::numbers {

// The text under "code" of an error answer of the service whose body is an object, else nothing.
std::optional<std::string> serviceErrorCode(const std::exception_ptr& error);

class NumberReleaseScheduleFlow {
 public:
  using Preview = std::function<engine::Task<NumberReleaseSchedule>(NumberReleaseTarget)>;
  using Confirm = std::function<engine::Task<NumberReleaseSchedule>(
      NumberReleaseTarget, NumberReleaseSchedule, std::string requestId)>;

  NumberReleaseScheduleFlow(NumberReleaseTarget target, Preview preview, Confirm confirm,
                            std::function<void()> changed);

  // Loads a fresh preview, or (confirm) confirms the preview shown.
  engine::Task<void> update(bool confirm = false);

  const NumberReleaseTarget& target() const { return target_; }
  const std::optional<NumberReleaseSchedule>& schedule() const { return schedule_; }
  bool busy() const { return busy_; }
  const std::optional<std::string>& errorCode() const { return errorCode_; }
  const std::optional<std::string>& requestId() const { return requestId_; }
  bool showsPreview() const { return schedule_ && !schedule_->generation(); }
  bool showsConfirmed() const { return schedule_ && schedule_->generation(); }
  // A confirmation is running: the dialog cannot be closed.
  bool locked() const { return busy_ && schedule_.has_value(); }
  // What closing the dialog returns: whether the schedule shown is confirmed.
  bool result() const { return showsConfirmed(); }

 private:
  NumberReleaseTarget target_;
  Preview preview_;
  Confirm confirm_;
  std::function<void()> changed_;
  std::optional<NumberReleaseSchedule> schedule_;
  bool busy_ = false;
  std::optional<std::string> errorCode_;
  std::optional<std::string> requestId_;
  std::optional<std::pair<std::string, std::string>> requestKey_;
};

class NumberReleaseStatusFlow {
 public:
  using Status = std::function<engine::Task<std::optional<NumberRelease>>(NumberReleaseTarget)>;

  NumberReleaseStatusFlow(NumberReleaseTarget target, Status status, std::function<void()> changed);

  engine::Task<void> run();

  const NumberReleaseTarget& target() const { return target_; }
  bool busy() const { return busy_; }
  bool failed() const { return error_; }
  const std::optional<NumberRelease>& release() const { return release_; }
  bool completed() const { return release_ && release_->status() == NumberReleasePhase::completed; }
  // What closing the dialog returns: whether the release shown is completed.
  bool result() const { return completed(); }

 private:
  const NumberReleaseTarget target_;
  Status status_;
  std::function<void()> changed_;
  bool busy_ = false;
  bool error_ = false;
  std::optional<NumberRelease> release_;
  // Set once a release was shown: every later answer must be this release.
  std::optional<std::string> shownReleaseId_;
};

}  // namespace velmora::numbers
