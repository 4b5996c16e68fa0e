#pragma once

// JobCreationSubmission: sends one job request so that the service creates at most one job, whatever
// happens between sending and answering. The request is journaled (JobSubmissionStore) before it is sent,
// goes out under a stable idempotency key (its UUIDv7 request id), and its answer is accepted only when it
// names this request; a journaled request can later be looked up on the service. One instance belongs to
// one job draft of the wizard, or is restored from the journal after a restart.
//
//   auto submission = JobCreationSubmission::make(store, userIdSource);
//   JobCreationReply reply = co_await submission->submit(body, lookup, send);   // lookup: getJobRequest
//   std::optional<std::string> jobId = reply.jobId;
//   ...after a restart:
//   auto again = JobCreationSubmission::restore(*co_await store->read(userId), store, userIdSource);
//   std::optional<JobCreationReply> found = co_await again->recover(lookup);   // none: never received
//
// The rules, briefly:
//  - submit and recover are single flight: a second call while one runs fails at once (StateError).
//  - While a request of this instance is unresolved, submitting the same body first asks the service about
//    it and re-sends under the same key only when the service never received it; a different body is refused
//    until the request is resolved. A calling-window confirmation is kept for a re-sent body that differs
//    only in scheduling.ignore_calling_window.
//  - The journal entry goes after a verified answer, or when the service definitively refused the first
//    attempt (400, 401, 402, 403, 422, 429, or the calling-window 409); any other failure keeps it.
// Owned through a shared pointer: each operation keeps the instance alive until it ends.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/features/jobs/records/job_creation_reply.h"
#include "clientcore/features/jobs/state/job_submission_store.h"
#include "engine/async/task.h"

namespace velmora::jobs {

class JobCreationSubmission : public std::enable_shared_from_this<JobCreationSubmission> {
 public:
  using Lookup = std::function<engine::Task<JobCreationReply>(std::string requestId)>;
  using Send = std::function<engine::Task<JobCreationReply>(nlohmann::json body)>;
  using UserIdSource = std::function<engine::Task<std::optional<std::string>>()>;

  // A new request id (UUIDv7) unless one is given.
  static std::shared_ptr<JobCreationSubmission> make(std::shared_ptr<JobSubmissionStore> store,
                                                     UserIdSource userId,
                                                     std::optional<std::string> requestId = std::nullopt);
  // Carries on with a journaled request: its id, user and body.
  static std::shared_ptr<JobCreationSubmission> restore(const PendingJobSubmission& pending,
                                                        std::shared_ptr<JobSubmissionStore> store,
                                                        UserIdSource userId);

  const std::string& requestId() const { return requestId_; }
  // The journal entry this instance works on.
  const std::optional<PendingJobSubmission>& pending() const { return pending_; }
  bool busy() const { return busy_; }

  // The verified answer: the created job, or the status of the request that created it.
  engine::Task<JobCreationReply> submit(nlohmann::json body, Lookup lookup, Send send);
  // Whether the service received the journaled request: its verified answer, or none (also when nothing is
  // journaled, without asking).
  engine::Task<std::optional<JobCreationReply>> recover(Lookup lookup);

  // Whether a failure of send is the service's definitive refusal of the request.
  static bool definitivelyRejected(const std::exception_ptr& failure);
  // Two bodies that differ at most in scheduling.ignore_calling_window.
  static bool sameDefinition(const nlohmann::json& a, const nlohmann::json& b);

 private:
  JobCreationSubmission(std::shared_ptr<JobSubmissionStore> store, UserIdSource userId,
                        std::string requestId);

  engine::Task<std::optional<JobCreationReply>> lookupSaved(const Lookup& lookup);
  void validateResult(const JobCreationReply& reply) const;
  engine::Task<void> clearPending();
  engine::Task<std::string> journalUser();

  std::shared_ptr<JobSubmissionStore> store_;
  UserIdSource userIdSource_;
  std::string requestId_;
  std::optional<std::string> userId_;
  std::optional<nlohmann::json> lastBody_;
  std::optional<nlohmann::json> confirmedBody_;
  bool busy_ = false;
  std::optional<PendingJobSubmission> pending_;
};

}  // namespace velmora::jobs
