#pragma once

// The saved result of a paid preview call that tests an AI receptionist. The client keeps the id of each
// preview request and reads with it what the service saved about that call: whether it was answered, and by
// a human, whether its end and its billing were confirmed, which credit authorization paid for it, and the
// saved outcome. A result is first "pending" (status 202) and later, once, "completed" or "incomplete"
// (status 200) under a rising revision; after that a reading may only repeat it.
//
//   ReceptionistResultTarget target = ReceptionistResultTarget::preview(requestId);
//   ReceptionistCallResult held = co_await api.getReceptionistCallResult(target, cancel);
//   held = held.accept(co_await api.getReceptionistCallResult(target, cancel));  // FormatError on change
//
// Every record here is an immutable value made only by its reader; a reading that contradicts itself is
// refused whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/models/json/contract_values.h"

namespace velmora {

// One preview request: 1 to 128 letters, digits, "_", "." or "-", neither "." nor "..".
class ReceptionistResultTarget {
 public:
  // Throws FormatError "Invalid original receptionist request".
  static ReceptionistResultTarget preview(std::string requestId);

  const std::string& requestId() const { return requestId_; }
  // "/me/receptionist/previews/{requestId}/result", the id one percent-encoded segment.
  std::string path() const;

  bool operator==(const ReceptionistResultTarget&) const = default;

 private:
  explicit ReceptionistResultTarget(std::string requestId) : requestId_(std::move(requestId)) {}
  std::string requestId_;
};

// The credit authorization that paid for the call, as it was given (not a live hold).
class ReceptionistOriginalAuthorization {
 public:
  // Throws FormatError "Invalid historical authorization".
  static ReceptionistOriginalAuthorization fromJson(const nlohmann::json& object);

  const std::string& reservationId() const { return reservationId_; }
  std::int64_t authorizedCredits() const { return authorizedCredits_; }
  std::int64_t initialMaxDurationSeconds() const { return initialMaxDurationSeconds_; }
  utils::UtcInstant originalDeadline() const { return originalDeadline_; }

  nlohmann::json toJson() const;
  bool operator==(const ReceptionistOriginalAuthorization&) const = default;

 private:
  ReceptionistOriginalAuthorization() = default;
  std::string reservationId_;
  std::int64_t authorizedCredits_ = 0;
  std::int64_t initialMaxDurationSeconds_ = 0;
  utils::UtcInstant originalDeadline_{};
};

// What the receptionist saved as the call's outcome.
class ReceptionistSavedOutcome {
 public:
  // Throws FormatError "Invalid saved receptionist outcome".
  static ReceptionistSavedOutcome fromJson(const nlohmann::json& object);

  const std::string& title() const { return title_; }
  const std::string& summary() const { return summary_; }
  // "appointment_booked", "appointment_rescheduled", "appointment_cancelled", "message_taken",
  // "escalated", "caller_hung_up" or "ai_system_error".
  const std::string& confirmedOutcome() const { return confirmedOutcome_; }
  bool processingIncomplete() const { return processingIncomplete_; }

  nlohmann::json toJson() const;
  bool operator==(const ReceptionistSavedOutcome&) const = default;

 private:
  ReceptionistSavedOutcome() = default;
  std::string title_;
  std::string summary_;
  std::string confirmedOutcome_;
  bool processingIncomplete_ = false;
};

// The saved result of a completed or incomplete call (the object under "result").
class ReceptionistResultSnapshot {
 public:
  // Reads the result of a reading in `state`. Throws FormatError "Invalid receptionist result snapshot"
  // (agent, service, flags, codes, or a key of a live hold), "Invalid receptionist result details" (an
  // authorization or outcome that is not an object), the errors of the authorization and the outcome, and
  // "Contradictory receptionist result" for flags that cannot all hold.
  static ReceptionistResultSnapshot fromJson(const nlohmann::json& result, const std::string& state);

  const std::string& agentId() const { return agentId_; }
  // "receptionist", "receptionist_internal" or "receptionist_preview".
  const std::string& service() const { return service_; }
  const std::optional<ReceptionistOriginalAuthorization>& originalAuthorization() const {
    return originalAuthorization_;
  }
  bool answered() const { return answered_; }
  bool humanAnswered() const { return humanAnswered_; }
  bool terminationConfirmed() const { return terminationConfirmed_; }
  bool reconciliationRequired() const { return reconciliationRequired_; }
  bool billingPendingAsRecorded() const { return billingPendingAsRecorded_; }
  bool captureIncomplete() const { return captureIncomplete_; }
  bool outcomeIncomplete() const { return outcomeIncomplete_; }
  const std::optional<std::string>& stopReason() const { return stopReason_; }
  // Present exactly when the state is "incomplete".
  const std::optional<std::string>& failure() const { return failure_; }
  const std::optional<ReceptionistSavedOutcome>& outcome() const { return outcome_; }

  // The values a later reading must repeat: agent, service, the authorization, the flags, the codes and the
  // outcome, in this order, with null for each part of an absent authorization or outcome.
  nlohmann::json identity() const;

  nlohmann::json toJson() const;
  bool operator==(const ReceptionistResultSnapshot&) const = default;

 private:
  ReceptionistResultSnapshot() = default;
  std::string agentId_;
  std::string service_;
  std::optional<ReceptionistOriginalAuthorization> originalAuthorization_;
  bool answered_ = false;
  bool humanAnswered_ = false;
  bool terminationConfirmed_ = false;
  bool reconciliationRequired_ = false;
  bool billingPendingAsRecorded_ = false;
  bool captureIncomplete_ = false;
  bool outcomeIncomplete_ = false;
  std::optional<std::string> stopReason_;
  std::optional<std::string> failure_;
  std::optional<ReceptionistSavedOutcome> outcome_;
};

// One reading of a preview request's result.
class ReceptionistCallResult {
 public:
  // Reads an answer for `target` that came with `status` (0 when there was none). Throws FormatError
  // "Invalid original receptionist result" (identity, revision, state, a status or "result" that does not
  // fit the state, a key of a live hold), "Not the original preview result" (a snapshot of another
  // service), and the errors of the snapshot.
  static ReceptionistCallResult fromJson(const nlohmann::json& body, const ReceptionistResultTarget& target,
                                         int status);

  const ReceptionistResultTarget& target() const { return target_; }
  const std::string& callId() const { return callId_; }
  std::int64_t revision() const { return revision_; }
  // "pending", "completed" or "incomplete".
  const std::string& state() const { return state_; }
  bool pending() const { return state_ == "pending"; }
  // Absent while pending.
  const std::optional<ReceptionistResultSnapshot>& snapshot() const { return snapshot_; }

  // The result to hold after a newer reading: next when it completes this pending result under a higher
  // revision or repeats this one's state and snapshot at the same or a higher revision. Throws FormatError
  // "Original receptionist result changed" for another target or call, a lower revision, or any change.
  ReceptionistCallResult accept(const ReceptionistCallResult& next) const;

  // The body: fromJson reads it back, with status 202 while pending and 200 otherwise, to an equal result.
  nlohmann::json toJson() const;
  bool operator==(const ReceptionistCallResult&) const = default;

 private:
  explicit ReceptionistCallResult(ReceptionistResultTarget target) : target_(std::move(target)) {}
  ReceptionistResultTarget target_;
  std::string callId_;
  std::int64_t revision_ = 0;
  std::string state_;
  std::optional<ReceptionistResultSnapshot> snapshot_;
};

}  // namespace velmora

template <>
struct std::hash<velmora::ReceptionistResultTarget> {
  std::size_t operator()(const velmora::ReceptionistResultTarget& target) const noexcept {
    return std::hash<std::string>{}(target.requestId());
  }
};
