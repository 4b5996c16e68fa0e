#pragma once

// CallBudget: the service's authoritative limit for one live call: the call it belongs to, the credit
// reservation that pays for it, the credits held, the longest duration and the instant at which the call
// must end, whether recording is paid for, and, once the service stops the call, why. A call between two
// users of the app may instead, or as well, run under a session limit that both participants share.
//
// A budget arrives with the answer to an outgoing call's start, with the offer of an incoming call
// (fetchIncomingCallBudget) and as live budget events, which may only stop or tighten it (applyEvent). The
// call engine owns the budget it holds and replaces it whole; the value itself never changes.
//
//   std::optional<CallBudget> budget = CallBudget::fromJson(answer);   // FormatError when invalid
//   if (budget) budget = budget->applyEvent(event);                     // never a later deadline

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/models/json/contract_values.h"

namespace velmora {

class CallBudget {
 public:
  // The budget of a body, or nothing when the body carries none (only a call id, say). Throws FormatError
  // "Invalid shared call limit", "Invalid shared call deadline" or "Invalid server call budget" for a
  // budget that breaks a rule, and JsonTypeError for a body that is not a JSON object.
  static std::optional<CallBudget> fromJson(const nlohmann::json& body);

  const std::string& callId() const { return callId_; }
  // Empty when the body carried only a session limit.
  const std::string& reservationId() const { return reservationId_; }
  const std::optional<std::string>& sessionId() const { return sessionId_; }
  const std::optional<std::string>& accountingSessionId() const { return accountingSessionId_; }
  // 0 with a session limit only.
  std::int64_t reservedCredits() const { return reservedCredits_; }
  std::int64_t maxDurationSeconds() const { return maxDurationSeconds_; }
  utils::UtcInstant deadline() const { return deadline_; }
  bool recordingBudgeted() const { return recordingBudgeted_; }
  const std::optional<std::string>& stopReason() const { return stopReason_; }
  bool isStopped() const { return stopReason_.has_value() && !stopReason_->empty(); }

  // A copy that carries a stop reason: the budget's own when it has one, else `reason`.
  CallBudget stopped(const std::string& reason) const;

  // The budget after one live budget event: itself, a stopped copy, a tightened copy, or the funded budget
  // that replaces a free call's session limit. An event that would widen the budget (a later deadline, a
  // longer maximum, another reservation) leaves it as it is. Throws the errors of fromJson when the event
  // carries an invalid budget.
  CallBudget applyEvent(const nlohmann::json& event) const;

  // The budget body: fromJson reads it back to an equal budget. The session limit is written with the
  // budget's own maximum and deadline, which are the tighter of the two when it was read.
  nlohmann::json toJson() const;

  bool operator==(const CallBudget&) const = default;

 private:
  CallBudget() = default;

  std::string callId_;
  std::string reservationId_;
  std::optional<std::string> sessionId_;
  std::optional<std::string> accountingSessionId_;
  std::int64_t reservedCredits_ = 0;
  std::int64_t maxDurationSeconds_ = 0;
  utils::UtcInstant deadline_{};
  bool recordingBudgeted_ = false;
  std::optional<std::string> stopReason_;
};

}  // namespace velmora
