/*
 * Carries a job request from the wizard through sending, recovery and discarding. The coroutines
 * copy state_, change the copy and hand it to update(), which swaps it in and calls the listener;
 * after a wait they copy state_ afresh, so changes made meanwhile are kept. Failures of the store
 * and of sending come back from settle as values, and kindOf sorts them: another journaled request
 * is adopted, a journal failure becomes the state's error, and the rest is thrown by launch() but
 * kept as the error by recover(). submission_ is replaced along with the record it belongs to, so
 * requestId() follows.
 */
#include "clientcore/features/jobs/state/job_submission_flow.h"

#include <utility>

#include "clientcore/core/storage/record_storage_exception.h"
#include "engine/async/settle.h"

namespace velmora::jobs {
namespace {

enum class FailureKind { otherPending, storage, other };

// An exception_ptr can only be inspected by throwing it again. `pending` is filled for
// otherPending and left untouched for the other kinds.
FailureKind kindOf(const std::exception_ptr& failure, std::optional<PendingJobSubmission>& pending) {
  try {
    std::rethrow_exception(failure);
  } catch (const PendingJobSubmissionExists& exists) {
    pending = exists.pending();
    return FailureKind::otherPending;
  } catch (const RecordStorageException&) {
    return FailureKind::storage;
  } catch (...) {
    return FailureKind::other;
  }
}

// The request function of the calling-window confirmation: the body as it is, or with the user's consent
// to call outside the recipient's calling hours.
std::function<engine::Task<JobCreationReply>(bool)> sender(std::shared_ptr<JobCreationSubmission> submission,
                                                           nlohmann::json body,
                                                           JobCreationSubmission::Lookup lookup,
                                                           JobCreationSubmission::Send send) {
  // The closure shares ownership of the submission, so a request under way keeps its own one even
  // if adopt() or discard() replaces submission_.
  return [submission = std::move(submission), body = std::move(body), lookup = std::move(lookup),
          send = std::move(send)](bool ignoreCallingWindow) {
    // Each call starts from the unchanged body, so consent given in one call does not leak into
    // another.
    nlohmann::json copy = body;
    if (ignoreCallingWindow) {
      // Existing scheduling members are kept and a scheduling that is not an object is replaced. A
      // body that gains the flag also gets another canonical text, so the journal's sameRequest
      // tells it from the body without it, even under the same request id.
      nlohmann::json scheduling = copy.contains("scheduling") && copy["scheduling"].is_object()
                                      ? copy["scheduling"]
                                      : nlohmann::json::object();
      scheduling["ignore_calling_window"] = true;
      copy["scheduling"] = std::move(scheduling);
    }
    return submission->submit(std::move(copy), lookup, send);
  };
}

}  // namespace

bool JobSubmissionFlowState::storageFailed() const {
  if (!error) return false;
  std::optional<PendingJobSubmission> ignored;
  return kindOf(error, ignored) == FailureKind::storage;
}

// With a record present the attempts alone decide, whatever the error: at 31 attempts it stays, at
// 32 it may go. Without one, a journal failure is what allows it.
bool JobSubmissionFlowState::discardable() const {
  if (pending) return pending->attempts() >= kMaxJobSubmissionAttempts;
  return storageFailed();
}

std::shared_ptr<JobSubmissionFlow> JobSubmissionFlow::make(std::shared_ptr<JobSubmissionStore> store,
                                                           JobCreationSubmission::UserIdSource userId,
                                                           JobCreationSubmission::Lookup lookup,
                                                           JobCreationSubmission::Send send) {
  // The constructor is private, out of reach of make_shared; shared ownership is required because
  // the coroutines call shared_from_this().
  return std::shared_ptr<JobSubmissionFlow>(
      new JobSubmissionFlow(std::move(store), std::move(userId), std::move(lookup), std::move(send)));
}

// submission_ is built from the members, not the parameters, which are already moved from; this
// relies on store_ and userId_ being declared before it.
JobSubmissionFlow::JobSubmissionFlow(std::shared_ptr<JobSubmissionStore> store,
                                     JobCreationSubmission::UserIdSource userId,
                                     JobCreationSubmission::Lookup lookup, JobCreationSubmission::Send send)
    : store_(std::move(store)),
      userId_(std::move(userId)),
      lookup_(std::move(lookup)),
      send_(std::move(send)),
      submission_(JobCreationSubmission::make(store_, userId_)) {}

// The listener runs synchronously and sees the new state, so whatever belongs to that state must
// be in place before this call.
void JobSubmissionFlow::update(JobSubmissionFlowState next) {
  state_ = std::move(next);
  if (onChange_) onChange_();
}

// Leaves `recovering` alone, since recover() may be the caller and clears it in its own last step.
// The submission is replaced before update(), so a listener that asks for requestId() gets the
// adopted record's.
void JobSubmissionFlow::adopt(const PendingJobSubmission& pending) {
  JobSubmissionFlowState next = state_;
  next.pending = pending;
  next.error = nullptr;
  next.notReceived = false;
  next.submitting = false;
  submission_ = JobCreationSubmission::restore(pending, store_, userId_);
  update(std::move(next));
}

engine::Task<void> JobSubmissionFlow::loadPending() {
  // Keeps the flow alive until the coroutine ends, even if its owner lets go during a wait.
  auto self = shared_from_this();
  JobSubmissionFlowState next = state_;
  next.loadingPending = true;
  next.error = nullptr;
  update(next);
  engine::Task<std::optional<std::string>> readingUser = userId_();
  const std::optional<std::string> user = co_await std::move(readingUser);
  if (!user || user->empty()) {
    // Loading must end here too, or blocked() would stay true for a user who is not signed in.
    next = state_;
    next.loadingPending = false;
    update(std::move(next));
    co_return;
  }
  engine::Task<std::optional<PendingJobSubmission>> reading = store_->read(*user);
  engine::JobOutcome<std::optional<PendingJobSubmission>> read = co_await engine::settle(std::move(reading));
  next = state_;
  if (read.failed()) {
    next.error = read.error();
  } else {
    next.pending = read.take();
    // Later checks and retries must go on with the journaled request, not with the fresh id made
    // in the constructor.
    if (next.pending) submission_ = JobCreationSubmission::restore(*next.pending, store_, userId_);
  }
  next.loadingPending = false;
  update(std::move(next));
}

engine::Task<std::optional<JobCreationReply>> JobSubmissionFlow::launch(nlohmann::json body,
                                                                        Confirm confirm) {
  auto self = shared_from_this();
  JobSubmissionFlowState next = state_;
  next.submitting = true;
  update(next);
  engine::Task<std::optional<JobCreationReply>> sending = runWithCallingWindowConfirm<JobCreationReply>(
      std::move(confirm), sender(submission_, std::move(body), lookup_, send_));
  engine::JobOutcome<std::optional<JobCreationReply>> sent = co_await engine::settle(std::move(sending));
  if (!sent.failed()) {
    next = state_;
    next.submitting = false;
    update(std::move(next));
    co_return sent.take();
  }
  std::optional<PendingJobSubmission> other;
  switch (kindOf(sent.error(), other)) {
    case FailureKind::otherPending:
      // adopt() also clears `submitting`, so no further update is needed.
      adopt(*other);
      co_return std::nullopt;
    case FailureKind::storage:
      next = state_;
      next.submitting = false;
      // The entry the submission holds, if there is one, goes into the state with the error:
      // recover() needs it to run, and discardable() then judges by its attempts.
      next.pending = submission_->pending();
      next.error = sent.error();
      update(std::move(next));
      co_return std::nullopt;
    case FailureKind::other:
      break;
  }
  // The error is thrown to the caller and not stored, so this failure does not itself bring up the
  // recovery panel.
  next = state_;
  next.submitting = false;
  update(std::move(next));
  std::rethrow_exception(sent.error());
}

engine::Task<std::optional<JobCreationReply>> JobSubmissionFlow::recover(
    bool resend, Confirm confirm, std::function<engine::Task<bool>()> consent) {
  auto self = shared_from_this();
  // `recovering` stays set during the waits below, which keeps a second tap from starting another
  // check or resend.
  if (state_.recovering || !state_.pending) co_return std::nullopt;
  JobSubmissionFlowState next = state_;
  next.recovering = true;
  next.error = nullptr;
  update(next);
  std::optional<JobCreationReply> reply;
  std::exception_ptr failure;
  if (!resend) {
    engine::Task<std::optional<JobCreationReply>> checking = submission_->recover(lookup_);
    engine::JobOutcome<std::optional<JobCreationReply>> checked =
        co_await engine::settle(std::move(checking));
    if (checked.failed()) {
      failure = checked.error();
    } else {
      reply = checked.take();
      if (!reply) {
        next = state_;
        // The record stays pending, so the user can still resend it after a check that found
        // nothing.
        next.notReceived = true;
        update(std::move(next));
      }
    }
  } else {
    bool agreed = true;
    if (consent) {
      engine::Task<bool> asking = consent();
      agreed = co_await std::move(asking);
    }
    // The state is looked at again because it may have changed while the user was being asked.
    if (agreed && state_.pending) {
      // The body comes from the journaled record, not from the wizard's draft, so the retry
      // repeats the original request.
      engine::Task<std::optional<JobCreationReply>> sending = runWithCallingWindowConfirm<JobCreationReply>(
          std::move(confirm), sender(submission_, state_.pending->body(), lookup_, send_));
      engine::JobOutcome<std::optional<JobCreationReply>> sent = co_await engine::settle(std::move(sending));
      if (sent.failed()) {
        failure = sent.error();
      } else {
        reply = sent.take();
      }
    }
  }
  if (failure) {
    std::optional<PendingJobSubmission> other;
    if (kindOf(failure, other) == FailureKind::otherPending) {
      adopt(*other);
    } else {
      next = state_;
      next.error = failure;
      // A failed attempt counted: show the entry as the journal now holds it.
      if (submission_->pending()) next.pending = submission_->pending();
      update(std::move(next));
    }
  }
  // Every outcome past the guard that did not throw meets here. Copying state_ again keeps what
  // adopt() or the error branch just stored; a declined resend has no reply and leaves the record
  // pending.
  next = state_;
  next.recovering = false;
  if (reply) {
    next.pending.reset();
    next.notReceived = false;
    next.error = nullptr;
  }
  update(std::move(next));
  co_return reply;
}

engine::Task<void> JobSubmissionFlow::discard() {
  auto self = shared_from_this();
  if (!state_.discardable() || state_.recovering) co_return;
  engine::Task<std::optional<std::string>> readingUser = userId_();
  const std::optional<std::string> user = co_await std::move(readingUser);
  if (!user || user->empty()) co_return;
  JobSubmissionFlowState next = state_;
  // Borrowing `recovering` holds off recover() and a second discard() while the record is being
  // deleted.
  next.recovering = true;
  update(next);
  engine::Task<void> discarding = store_->discard(*user);
  engine::JobOutcome<void> done = co_await engine::settle(std::move(discarding));
  next = state_;
  next.recovering = false;
  if (done.failed()) {
    next.error = done.error();
  } else {
    // The default state has loadingPending true, which would block the wizard, so it is switched
    // off. The new submission brings a new request id, which the next draft body has to carry.
    next = JobSubmissionFlowState{.loadingPending = false};
    submission_ = JobCreationSubmission::make(store_, userId_);
  }
  update(std::move(next));
}

}  // namespace velmora::jobs
