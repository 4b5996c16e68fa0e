#include "clientcore/core/models/jobs/job_budget.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

namespace {

constexpr std::string_view kIdPunctuation = "_-";
constexpr std::size_t kMaxIdLength = 128;
constexpr const char* kJobCallService = "job_call";

bool isJobId(std::string_view id) { return contract::isWordOf(id, 1, kMaxIdLength, kIdPunctuation); }

std::string jobCallId(const std::string& executionId) { return "job_" + executionId; }

// The first instant of the year 2020 (UTC): the service has no job readings or budgets from before it.
utils::UtcInstant startOf2020() {
  using namespace std::chrono;
  return utils::UtcInstant(sys_days(year(2020) / January / 1));
}

// The budget of a reading or a hint: a funded budget of one job call, under no session limit and without
// the recording flag, whose call id is "job_" + the execution id.
CallBudget readJobBudget(const nlohmann::json* value, const std::string& executionId) {
  if (!value || !value->is_object()) throw FormatError("Unverified job budget");
  const auto reservationId = contract::text(contract::member(*value, "reservation_id"));
  if (!reservationId || !BillingReservationTarget::validReservationId(*reservationId) ||
      !contract::integerIn(contract::member(*value, "reserved_credits"), 1) ||
      !contract::integerIn(contract::member(*value, "max_duration_seconds"), 1) ||
      contract::has(*value, "session_limit") || contract::has(*value, "recording_budgeted")) {
    throw FormatError("Unverified job budget");
  }
  if (contract::has(*value, "stop_reason")) {
    const auto reason = contract::text(contract::member(*value, "stop_reason"));
    if (!reason || !contract::isLowerCaseCode(*reason, 127)) throw FormatError("Unverified job budget");
  }
  nlohmann::json withCallId = *value;
  withCallId["call_id"] = jobCallId(executionId);
  const std::optional<CallBudget> budget = CallBudget::fromJson(withCallId);
  if (!budget || budget->deadline() < startOf2020()) throw FormatError("Missing original job authorization");
  return *budget;
}

// The budget as a reading or hint body carries it: without the call id, which the execution id gives.
nlohmann::json jobBudgetJson(const CallBudget& budget) {
  nlohmann::json out = budget.toJson();
  out.erase("call_id");
  return out;
}

// Budgets of one execution are the same when the call, the reservation, the credits, the maximum and the
// deadline agree; a stop reason may come later.
bool sameBudget(const CallBudget& a, const CallBudget& b) {
  return a.callId() == b.callId() && a.reservationId() == b.reservationId() &&
         a.reservedCredits() == b.reservedCredits() && a.maxDurationSeconds() == b.maxDurationSeconds() &&
         a.deadline() == b.deadline();
}

std::int64_t wholeSecondsBetween(utils::UtcInstant from, utils::UtcInstant to) {
  return std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
}

}  // namespace

JobBudgetTarget JobBudgetTarget::create(std::string jobId, std::string targetId) {
  if (!isJobId(jobId) || !isJobId(targetId)) throw FormatError("Invalid job budget target");
  return JobBudgetTarget(std::move(jobId), std::move(targetId));
}

std::string JobBudgetTarget::path() const {
  return "/me/jobs/" + engine::http::encodePathSegment(jobId_) + "/targets/" +
         engine::http::encodePathSegment(targetId_) + "/budget";
}

JobBudgetHint JobBudgetHint::fromJson(const nlohmann::json& body) {
  const auto invalid = [] { return FormatError("Invalid job budget hint"); };
  const auto jobId = contract::text(contract::member(body, "job_id"));
  const auto targetId = contract::text(contract::member(body, "target_id"));
  const auto executionId = contract::text(contract::member(body, "execution_id"));
  const auto stage = contract::text(contract::member(body, "stage"));
  const auto sequence = contract::integerIn(contract::member(body, "sequence"), 1, 4);
  const auto remaining = contract::integerIn(contract::member(body, "remaining_seconds"), 0);
  if (!jobId || !isJobId(*jobId) || !targetId || !isJobId(*targetId) || !executionId ||
      !isJobId(*executionId) || !sequence || !remaining || !stage) {
    throw invalid();
  }
  const nlohmann::json* warning = contract::member(body, "warning_seconds");
  const bool noWarning = !warning || warning->is_null();
  const auto warningIs = [&](std::int64_t seconds) { return contract::integerIn(warning, 0) == seconds; };
  bool fitsItsRow = false;
  switch (*sequence) {
    case 1:
      fitsItsRow = *stage == "started" && noWarning;
      break;
    case 2:
      fitsItsRow = *stage == "warning" && warningIs(30) && *remaining <= 30;
      break;
    case 3:
      fitsItsRow = *stage == "warning" && warningIs(10) && *remaining <= 10;
      break;
    default:
      fitsItsRow = *stage == "stopped" && noWarning && *remaining == 0;
      break;
  }
  if (!fitsItsRow) throw invalid();

  JobBudgetHint hint(readJobBudget(contract::member(body, "budget"), *executionId));
  if (hint.budget_.stopReason().has_value() != (*sequence == 4) ||
      hint.budget_.maxDurationSeconds() < *remaining) {
    throw FormatError("Inconsistent job budget hint");
  }
  hint.jobId_ = *jobId;
  hint.targetId_ = *targetId;
  hint.executionId_ = *executionId;
  hint.stage_ = *stage;
  hint.sequence_ = *sequence;
  hint.remainingSeconds_ = *remaining;
  return hint;
}

nlohmann::json JobBudgetHint::toJson() const {
  nlohmann::json out{{"job_id", jobId_},
                     {"target_id", targetId_},
                     {"execution_id", executionId_},
                     {"stage", stage_},
                     {"sequence", sequence_},
                     {"remaining_seconds", remainingSeconds_},
                     {"budget", jobBudgetJson(budget_)}};
  if (sequence_ == 2) out["warning_seconds"] = 30;
  if (sequence_ == 3) out["warning_seconds"] = 10;
  return out;
}

JobBudgetStatus JobBudgetStatus::fromJson(const nlohmann::json& body, const JobBudgetTarget& target) {
  const auto executionId = contract::text(contract::member(body, "execution_id"));
  const auto workState = contract::text(contract::member(body, "work_state"));
  const auto observedAt = contract::instant(contract::member(body, "observed_at"));
  const nlohmann::json* accountingValue = contract::member(body, "accounting");
  if (contract::text(contract::member(body, "job_id")) != target.jobId() ||
      contract::text(contract::member(body, "target_id")) != target.targetId() || !executionId ||
      !isJobId(*executionId) || !workState ||
      (*workState != "active" && *workState != "completed" && *workState != "incomplete") || !observedAt ||
      *observedAt < startOf2020() || !accountingValue || !accountingValue->is_object()) {
    throw FormatError("Unverified job execution status");
  }

  CallBudget budget = readJobBudget(contract::member(body, "budget"), *executionId);
  const BillingReservationTarget reservation(budget.reservationId(), jobCallId(*executionId),
                                             budget.reservedCredits(), kJobCallService);
  BillingReservationStatus accounting = BillingReservationStatus::fromJson(*accountingValue, reservation);

  // The accounting reports the maximum it was authorised for, which the status record does not keep.
  const auto accountingMaximum =
      contract::integerIn(contract::member(*accountingValue, "max_duration_seconds"), 1);
  if (accounting.deadline() != budget.deadline() || accountingMaximum != budget.maxDurationSeconds() ||
      wholeSecondsBetween(*observedAt, budget.deadline()) > budget.maxDurationSeconds() ||
      (accounting.stopReason() && budget.stopReason() != accounting.stopReason())) {
    throw FormatError("Job budget and accounting disagree");
  }

  JobBudgetStatus status(target, std::move(budget), std::move(accounting));
  status.executionId_ = *executionId;
  status.workState_ = *workState;
  status.observedAt_ = *observedAt;
  return status;
}

bool JobBudgetStatus::stopping() const {
  const BillingReservationState state = accounting_.state();
  return budget_.stopReason().has_value() || workState_ != "active" ||
         (state != BillingReservationState::starting && state != BillingReservationState::active);
}

std::int64_t JobBudgetStatus::serverRemainingSeconds() const {
  if (stopping()) return 0;
  return std::clamp<std::int64_t>(wholeSecondsBetween(observedAt_, budget_.deadline()), 0,
                                  budget_.maxDurationSeconds());
}

JobBudgetStatus JobBudgetStatus::accept(const JobBudgetStatus& next) const {
  if (next.target_ != target_) throw FormatError("Job budget account changed");
  if (next.observedAt_ < observedAt_) return *this;
  if (next.accounting_.walletRevision() < accounting_.walletRevision()) return *this;
  if (next.executionId_ != executionId_) return next;
  if (!sameBudget(budget_, next.budget_) || (workState_ != "active" && next.workState_ != workState_)) {
    throw FormatError("Original job budget changed");
  }
  BillingReservationStatus accounting = accounting_.accept(next.accounting_);
  CallBudget budget = budget_.stopReason() ? next.budget_.stopped(*budget_.stopReason()) : next.budget_;
  JobBudgetStatus merged(target_, std::move(budget), std::move(accounting));
  merged.executionId_ = executionId_;
  merged.workState_ = next.workState_;
  merged.observedAt_ = next.observedAt_;
  merged.hintSequence_ = hintSequence_;
  return merged;
}

JobBudgetStatus JobBudgetStatus::applyHint(const JobBudgetHint& hint) const {
  if (hint.jobId() != target_.jobId() || hint.targetId() != target_.targetId() ||
      hint.executionId() != executionId_ || !sameBudget(hint.budget(), budget_) ||
      hint.sequence() <= hintSequence_) {
    return *this;
  }
  JobBudgetStatus applied = *this;
  applied.hintSequence_ = hint.sequence();
  if (hint.stage() == "stopped" && hint.budget().stopReason()) {
    applied.budget_ = budget_.stopped(*hint.budget().stopReason());
  }
  return applied;
}

nlohmann::json JobBudgetStatus::toJson() const {
  nlohmann::json accounting = accounting_.toJson();
  // fromJson refused a reading whose accounting maximum differed from the budget's.
  accounting["max_duration_seconds"] = budget_.maxDurationSeconds();
  return {{"job_id", target_.jobId()},
          {"target_id", target_.targetId()},
          {"execution_id", executionId_},
          {"work_state", workState_},
          {"budget", jobBudgetJson(budget_)},
          {"accounting", std::move(accounting)},
          {"observed_at", utils::formatUtcInstant(observedAt_)}};
}

}  // namespace velmora
