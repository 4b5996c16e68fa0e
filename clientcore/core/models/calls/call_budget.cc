/*
 * Reads a call's limits from a JSON body, checks them and narrows them as later events arrive. A
 * body can hold a paid reservation, a shared session limit or both, and parsing folds them into
 * one deadline and one maximum duration. A bare stop event goes straight to a stopped copy; other
 * events are parsed like a first body and then compared with the budget held. Methods leave the
 * budget they are called on unchanged, so the caller has to keep the result.
 */
#include "clientcore/core/models/calls/call_budget.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace {

// One of these keys is enough to mark the body as a paid budget, and the first four then become
// required. A body with just "recording_budgeted" and a valid session limit is therefore refused
// for want of a reservation.
constexpr std::array<std::string_view, 5> kBudgetKeys = {
    "reservation_id", "reserved_credits", "max_duration_seconds", "deadline", "recording_budgeted"};
// Session ids, accounting session ids and incoming call ids share one alphabet.
constexpr std::string_view kSessionPunctuation = "_.:-";
constexpr std::size_t kMaxSessionIdLength = 256;

[[noreturn]] void invalidBudget() { throw FormatError("Invalid server call budget"); }

struct SessionLimit {
  std::string sessionId;
  std::int64_t maxDurationSeconds = 0;
  utils::UtcInstant deadline{};
};

SessionLimit readSessionLimit(const nlohmann::json& limit) {
  const auto sessionId = contract::text(contract::member(limit, "session_id"));
  const auto maxDuration = contract::integerIn(contract::member(limit, "max_duration_seconds"), 1);
  const auto deadlineText = contract::text(contract::member(limit, "deadline"));
  if (!limit.is_object() || !sessionId ||
      !contract::isWordOf(*sessionId, 1, kMaxSessionIdLength, kSessionPunctuation) || !maxDuration ||
      !deadlineText) {
    throw FormatError("Invalid shared call limit");
  }
  const auto deadline = utils::parseUtcInstant(*deadlineText);
  if (!deadline) throw FormatError("Invalid shared call deadline");
  return {*sessionId, *maxDuration, *deadline};
}

// An event that only stops the call it names: nothing but the call id, a lower-case stop code and, from the
// event stream's budget channel, a "budget_stopped" event type.
std::optional<std::string> compactStopReason(const nlohmann::json& event, const std::string& callId) {
  if (!event.is_object()) return std::nullopt;
  // One other key is enough to send the event to the full parser, so a stop that also carries a
  // new deadline is not cut down to its reason.
  for (const auto& [key, value] : event.items()) {
    if (key != "call_id" && key != "stop_reason" && key != "budget_event_type") return std::nullopt;
  }
  if (contract::text(contract::member(event, "call_id")) != callId) return std::nullopt;
  const nlohmann::json* type = contract::member(event, "budget_event_type");
  if (type && !type->is_null() && *type != "budget_stopped") return std::nullopt;
  const auto reason = contract::text(contract::member(event, "stop_reason"));
  if (!reason || !contract::isLowerCaseCode(*reason, 63)) return std::nullopt;
  return reason;
}

}  // namespace

std::optional<CallBudget> CallBudget::fromJson(const nlohmann::json& body) {
  if (!body.is_object()) throw JsonTypeError("a JSON object");
  const bool hasBudgetKeys = std::any_of(kBudgetKeys.begin(), kBudgetKeys.end(),
                                         [&](std::string_view key) { return contract::has(body, key); });
  const nlohmann::json* limitValue = contract::member(body, "session_limit");
  // A body with only a stop reason gets past this line and fails below, because it has neither a
  // reservation nor a session limit to take a deadline from.
  if (!limitValue && !hasBudgetKeys && !contract::has(body, "stop_reason")) return std::nullopt;

  std::optional<SessionLimit> limit;
  if (limitValue) limit = readSessionLimit(*limitValue);

  CallBudget budget;
  const auto callId = contract::text(contract::member(body, "call_id"));
  if (!callId || callId->empty()) invalidBudget();
  budget.callId_ = *callId;

  if (hasBudgetKeys) {
    const auto reservationId = contract::text(contract::member(body, "reservation_id"));
    const auto credits = contract::integerIn(contract::member(body, "reserved_credits"), 1);
    const auto maxDuration = contract::integerIn(contract::member(body, "max_duration_seconds"), 1);
    const auto deadline = contract::instant(contract::member(body, "deadline"));
    if (!reservationId || reservationId->empty() || !credits || !maxDuration || !deadline) invalidBudget();
    budget.reservationId_ = *reservationId;
    budget.reservedCredits_ = *credits;
    budget.maxDurationSeconds_ = *maxDuration;
    budget.deadline_ = *deadline;
  } else {
    if (!limit) invalidBudget();
    budget.maxDurationSeconds_ = limit->maxDurationSeconds;
    budget.deadline_ = limit->deadline;
  }

  if (const nlohmann::json* recording = contract::member(body, "recording_budgeted")) {
    if (!recording->is_boolean()) invalidBudget();
    budget.recordingBudgeted_ = recording->get<bool>();
  }
  if (contract::has(body, "stop_reason")) {
    const auto reason = contract::text(contract::member(body, "stop_reason"));
    if (!reason || reason->empty()) invalidBudget();
    budget.stopReason_ = *reason;
  }
  if (contract::has(body, "accounting_session_id")) {
    const auto accounting = contract::text(contract::member(body, "accounting_session_id"));
    // The accounting id is tied to a reservation: toJson writes it inside the reservation part
    // only, so a budget without one would lose it.
    if (!hasBudgetKeys || !accounting ||
        !contract::isWordOf(*accounting, 1, kMaxSessionIdLength, kSessionPunctuation)) {
      invalidBudget();
    }
    budget.accountingSessionId_ = *accounting;
  }
  if (limit) {
    // Both parts must name the same instant, but their maximums may differ and the shorter wins:
    // 600 seconds reserved under a 300 second session limit gives 300. Without a reservation the
    // deadline was copied from the limit, so the test holds by itself.
    if (budget.deadline_ != limit->deadline) invalidBudget();
    budget.sessionId_ = limit->sessionId;
    budget.maxDurationSeconds_ = std::min(budget.maxDurationSeconds_, limit->maxDurationSeconds);
  }
  return budget;
}

CallBudget CallBudget::stopped(const std::string& reason) const {
  CallBudget copy = *this;
  // An empty reason would stop nothing and could not be written back.
  if (!copy.stopReason_ && !reason.empty()) copy.stopReason_ = reason;
  return copy;
}

CallBudget CallBudget::applyEvent(const nlohmann::json& event) const {
  // This goes first because fromJson throws on a body that holds nothing but a call id and a stop
  // reason.
  if (const auto reason = compactStopReason(event, callId_)) return stopped(*reason);

  const std::optional<CallBudget> next = fromJson(event);

  // A free in-app call under a shared limit that the service now funds with recording: the funded budget
  // replaces the free one, as long as it is no wider.
  if (next && !isStopped() && reservationId_.empty() && sessionId_ &&
      contract::text(contract::member(event, "funding_upgrade")) == "in_app_recording" &&
      !next->reservationId_.empty() && next->recordingBudgeted_ && !next->stopReason_ &&
      next->sessionId_ == sessionId_ && next->callId_ == callId_ && next->deadline_ <= deadline_ &&
      next->maxDurationSeconds_ <= maxDurationSeconds_) {
    // The event's budget is taken over whole, since its reservation and credits differ from those
    // held and the comparison below would refuse it.
    return *next;
  }
  if (!next) return *this;

  // An event that leaves the key out parses as false, so its presence is tested before a
  // difference counts as a change.
  const bool recordingChange =
      contract::has(event, "recording_budgeted") && next->recordingBudgeted_ != recordingBudgeted_;
  // Recording can be turned on only if both limits get strictly shorter. With 600 seconds held,
  // 600 is refused and 300 passes if the deadline is earlier too.
  const bool recordingOn = recordingChange && next->recordingBudgeted_ && next->deadline_ < deadline_ &&
                           next->maxDurationSeconds_ < maxDurationSeconds_;
  // One mismatch drops the event whole, with none of its values taken over. Session and accounting
  // ids that the event leaves out are no mismatch.
  if (next->callId_ != callId_ || next->reservationId_ != reservationId_ ||
      next->reservedCredits_ != reservedCredits_ ||
      (contract::has(event, "session_limit") && next->sessionId_ != sessionId_) ||
      (contract::has(event, "accounting_session_id") && next->accountingSessionId_ != accountingSessionId_) ||
      (recordingChange && !recordingOn) || next->deadline_ > deadline_ ||
      next->maxDurationSeconds_ > maxDurationSeconds_) {
    return *this;
  }

  CallBudget tightened = *this;
  tightened.maxDurationSeconds_ = next->maxDurationSeconds_;
  tightened.deadline_ = next->deadline_;
  tightened.recordingBudgeted_ = recordingBudgeted_ || recordingOn;
  if (!tightened.stopReason_) tightened.stopReason_ = next->stopReason_;
  return tightened;
}

nlohmann::json CallBudget::toJson() const {
  nlohmann::json out{{"call_id", callId_}};
  // A budget with only a session limit leaves these keys out, as a single one of them would make
  // fromJson demand a reservation.
  if (!reservationId_.empty()) {
    out["reservation_id"] = reservationId_;
    out["reserved_credits"] = reservedCredits_;
    out["max_duration_seconds"] = maxDurationSeconds_;
    out["deadline"] = utils::formatUtcInstant(deadline_);
    // Written only when true: job budgets must not carry the key at all.
    if (recordingBudgeted_) out["recording_budgeted"] = true;
    if (accountingSessionId_) out["accounting_session_id"] = *accountingSessionId_;
  }
  if (sessionId_) {
    out["session_limit"] = {{"session_id", *sessionId_},
                            {"max_duration_seconds", maxDurationSeconds_},
                            {"deadline", utils::formatUtcInstant(deadline_)}};
  }
  if (stopReason_) out["stop_reason"] = *stopReason_;
  return out;
}

}  // namespace velmora
