#pragma once

// The budget of a calling job's call to one target: while the job calls that target, the service runs the
// call under a call budget backed by a credit reservation whose accounting it reports as well (a
// BillingReservationStatus of the reservation that the budget names). The job detail screen holds one
// JobBudgetStatus per target; it merges every newer reading into it with accept() and applies the budget
// hints of the event stream with applyHint(). Readings and hints are values: the holder replaces its status
// whole.
//
//   JobBudgetTarget target = JobBudgetTarget::create("J-1", "T-7");       // FormatError when invalid
//   JobBudgetStatus held = co_await api.getJobBudget(target, cancel);
//   held = held.accept(co_await api.getJobBudget(target, cancel));       // older readings are ignored
//   held = held.applyHint(JobBudgetHint::fromJson(event));                // never throws
//
// Within one execution (one run of the job's call to the target) the budget never changes except that it
// may gain a stop reason, and a finished work state stays finished; a reading that says otherwise is refused.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/models/billing/billing_reservation_status.h"
#include "clientcore/core/models/calls/call_budget.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

// Which job target a budget is for. Both ids are 1 to 128 letters, digits, "_" or "-".
class JobBudgetTarget {
 public:
  // Throws FormatError "Invalid job budget target".
  static JobBudgetTarget create(std::string jobId, std::string targetId);

  const std::string& jobId() const { return jobId_; }
  const std::string& targetId() const { return targetId_; }
  // "/me/jobs/{jobId}/targets/{targetId}/budget", each id one percent-encoded segment.
  std::string path() const;

  bool operator==(const JobBudgetTarget&) const = default;

 private:
  JobBudgetTarget(std::string jobId, std::string targetId)
      : jobId_(std::move(jobId)), targetId_(std::move(targetId)) {}
  std::string jobId_;
  std::string targetId_;
};

// One budget hint of the event stream ("job_budget"): the call started, 30 s and 10 s are left, or it
// stopped, numbered 1 to 4 within one execution.
class JobBudgetHint {
 public:
  // Throws FormatError "Invalid job budget hint" (ids, sequence, stage, warning or remaining seconds),
  // "Inconsistent job budget hint" (a stop reason on another than the last hint, or fewer seconds allowed
  // than remain), and the errors of the budget (see JobBudgetStatus::fromJson).
  static JobBudgetHint fromJson(const nlohmann::json& body);

  const std::string& jobId() const { return jobId_; }
  const std::string& targetId() const { return targetId_; }
  const std::string& executionId() const { return executionId_; }
  // "started", "warning" or "stopped".
  const std::string& stage() const { return stage_; }
  std::int64_t sequence() const { return sequence_; }
  std::int64_t remainingSeconds() const { return remainingSeconds_; }
  const CallBudget& budget() const { return budget_; }

  // The hint body: fromJson reads it back to an equal hint.
  nlohmann::json toJson() const;

  bool operator==(const JobBudgetHint&) const = default;

 private:
  explicit JobBudgetHint(CallBudget budget) : budget_(std::move(budget)) {}
  std::string jobId_;
  std::string targetId_;
  std::string executionId_;
  std::string stage_;
  std::int64_t sequence_ = 0;
  std::int64_t remainingSeconds_ = 0;
  CallBudget budget_;
};

// One reading of a target's budget.
class JobBudgetStatus {
 public:
  // Reads the answer for `target`. Throws FormatError "Unverified job execution status" (another target, a
  // bad execution id, work state or observation time, no accounting object), "Unverified job budget" and
  // "Missing original job authorization" (the budget), the errors of CallBudget::fromJson, those of
  // BillingReservationTarget and BillingReservationStatus::fromJson for the accounting (read for the
  // reservation of the budget's id and credits, the session "job_" + execution id and the service
  // "job_call"), and "Job budget and accounting disagree" (deadline, maximum or stop reason differ, or more
  // time is left than the maximum allows).
  static JobBudgetStatus fromJson(const nlohmann::json& body, const JobBudgetTarget& target);

  const JobBudgetTarget& target() const { return target_; }
  const std::string& executionId() const { return executionId_; }
  // "active", "completed" or "incomplete".
  const std::string& workState() const { return workState_; }
  // Its call id is "job_" followed by the execution id.
  const CallBudget& budget() const { return budget_; }
  const BillingReservationStatus& accounting() const { return accounting_; }
  utils::UtcInstant observedAt() const { return observedAt_; }
  // The sequence of the last hint applied; 0 for a reading.
  std::int64_t hintSequence() const { return hintSequence_; }

  // The call is stopping: the budget has a stop reason, the work is no longer active, or the reservation is
  // neither starting nor active.
  bool stopping() const;
  // 0 when stopping; else the whole seconds from the observation to the deadline, within 0 and the maximum.
  std::int64_t serverRemainingSeconds() const;

  // The status to hold after a newer reading of the same target: this one (an older reading, or one with a
  // lower wallet revision), next (a new execution), or next merged into this one (its budget keeps this
  // one's stop reason, the hint sequence stays). Throws FormatError "Job budget account changed" (another
  // target), "Original job budget changed" (the same execution with another budget, or a finished work
  // state that changes), and the errors of BillingReservationStatus::accept for the accounting.
  JobBudgetStatus accept(const JobBudgetStatus& next) const;

  // The status after one hint: a copy with the hint's sequence (and, for "stopped", the budget stopped with
  // the hint budget's reason) when the hint is for this execution and budget and newer than the last one
  // applied; else this status unchanged.
  JobBudgetStatus applyHint(const JobBudgetHint& hint) const;

  // The reading's body: fromJson reads it back to an equal status (with hint sequence 0).
  nlohmann::json toJson() const;

  bool operator==(const JobBudgetStatus&) const = default;

 private:
  JobBudgetStatus(JobBudgetTarget target, CallBudget budget, BillingReservationStatus accounting)
      : target_(std::move(target)), budget_(std::move(budget)), accounting_(std::move(accounting)) {}
  JobBudgetTarget target_;
  std::string executionId_;
  std::string workState_;
  CallBudget budget_;
  BillingReservationStatus accounting_;
  utils::UtcInstant observedAt_{};
  std::int64_t hintSequence_ = 0;
};

}  // namespace velmora

template <>
struct std::hash<velmora::JobBudgetTarget> {
  std::size_t operator()(const velmora::JobBudgetTarget& target) const noexcept {
    const std::size_t job = std::hash<std::string>{}(target.jobId());
    return job ^
           (std::hash<std::string>{}(target.targetId()) + 0x9e3779b97f4a7c15ULL + (job << 6) + (job >> 2));
  }
};
