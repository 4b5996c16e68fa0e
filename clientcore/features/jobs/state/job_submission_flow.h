#pragma once

// JobSubmissionFlow: the create-job wizard's side of sending a job. It reads the journal when the wizard
// opens, launches the draft's request through one JobCreationSubmission (whose request id every request the
// draft builds carries), adopts a different journaled request instead of sending on top of it, and runs the
// recovery actions of the panel that replaces the wizard's pages while a journaled request needs the user:
// check status, retry the original body, and, for a record that cannot be read or that ran out of attempts,
// discard it once the user was told what is unknown. The state is a value replaced whole; onChange tells
// the screen.
//
//   auto flow = JobSubmissionFlow::make(store, userId, lookup, send);
//   co_await flow->loadPending();                        // state().recoveryRequired() -> the panel
//   std::optional<JobCreationReply> created = co_await flow->launch(request.toJson(), confirm);
//   created = co_await flow->recover(/*resend=*/false, confirm);   // none: not received (notReceived)

#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/features/jobs/state/calling_window_prompt.h"
#include "clientcore/features/jobs/state/job_creation_submission.h"
#include "clientcore/features/jobs/state/job_submission_store.h"
#include "engine/async/task.h"

namespace velmora::jobs {

struct JobSubmissionFlowState {
  bool loadingPending = true;
  std::optional<PendingJobSubmission> pending;
  std::exception_ptr error;  // reading the journal, a recovery, or the journal during a launch
  bool recovering = false;
  bool notReceived = false;
  bool submitting = false;

  // The recovery panel replaces the wizard's pages.
  bool recoveryRequired() const { return pending.has_value() || error != nullptr; }
  // The wizard shows neither its header actions nor its bottom bar.
  bool blocked() const { return loadingPending || recoveryRequired(); }
  // The journal failed (a record that cannot be read, or storage that cannot be used).
  bool storageFailed() const;
  // What the panel may offer to discard: an unreadable record or one that ran out of attempts.
  bool discardable() const;
};

class JobSubmissionFlow : public std::enable_shared_from_this<JobSubmissionFlow> {
 public:
  using Confirm = std::function<engine::Task<bool>(const CallingWindowPrompt&)>;

  static std::shared_ptr<JobSubmissionFlow> make(std::shared_ptr<JobSubmissionStore> store,
                                                 JobCreationSubmission::UserIdSource userId,
                                                 JobCreationSubmission::Lookup lookup,
                                                 JobCreationSubmission::Send send);

  const JobSubmissionFlowState& state() const { return state_; }
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
  // The request id of the draft (of the adopted record once one was found).
  const std::string& requestId() const { return submission_->requestId(); }

  // Reads the account's journal: a record adopts it, a failure becomes the state's error. Without a user
  // id nothing is read.
  engine::Task<void> loadPending();
  // Sends the body (its "request_id" must be requestId()). The verified reply; none when the user declined
  // the calling-window question or when a journaled request moved the flow into recovery. Failures other
  // than the journal's are thrown.
  engine::Task<std::optional<JobCreationReply>> launch(nlohmann::json body, Confirm confirm);
  // The panel's check (resend false) and retry (resend true) of the journaled request: the verified reply,
  // or none (not received, declined, or failed into the state's error). `consent` is asked before a resend.
  engine::Task<std::optional<JobCreationReply>> recover(bool resend, Confirm confirm,
                                                        std::function<engine::Task<bool>()> consent = {});
  // Deletes whatever the account's journal holds, when the state is discardable; then a fresh request id.
  engine::Task<void> discard();

 private:
  JobSubmissionFlow(std::shared_ptr<JobSubmissionStore> store, JobCreationSubmission::UserIdSource userId,
                    JobCreationSubmission::Lookup lookup, JobCreationSubmission::Send send);
  void update(JobSubmissionFlowState next);
  void adopt(const PendingJobSubmission& pending);

  std::shared_ptr<JobSubmissionStore> store_;
  JobCreationSubmission::UserIdSource userId_;
  JobCreationSubmission::Lookup lookup_;
  JobCreationSubmission::Send send_;
  std::shared_ptr<JobCreationSubmission> submission_;
  JobSubmissionFlowState state_;
  std::function<void()> onChange_;
};

}  // namespace velmora::jobs
