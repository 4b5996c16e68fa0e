#pragma once

// The client's strict view of a billing hold: credits of the prepaid wallet reserved for one session of one
// paid service (a call, a job call, an AI text, an SMS, an upload).
//
// BillingReservationTarget names the hold the client was told about when the paid operation started.
// BillingReservationStatus is one snapshot of the hold's accounting as the service reports it, accepted only
// when it belongs to that hold and its numbers add up; `accept` merges a newer snapshot into the one held so
// that the accounting never silently goes backwards. Both are immutable values; the reservation check of the
// shared UI kit and the job budget hold them. Rejections are FormatErrors with fixed English texts.
//
//   const BillingReservationTarget target(reservationId, "job_" + executionId, 120);
//   BillingReservationStatus held = BillingReservationStatus::fromJson(body, target);
//   held = held.accept(BillingReservationStatus::fromJson(laterBody, target));   // a stale one keeps `held`
//
// Accounting names: A authorised, I initially authorised, C the ceiling the hold may grow to, R still
// reserved, X charged in total, N charged for analysis, P charged as used, L released, K = X - N - P the call
// charge.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

class BillingReservationTarget {
 public:
  // Throws FormatError("Original billing authorization unavailable") unless the reservation id is a
  // lower-case version-7 UUID, the session id (and the service, when given) are texts of 1 to 512 characters
  // and the reserved credits lie in 1 (0 for a service that allows a zero hold) to 2^53 - 1.
  BillingReservationTarget(std::string reservationId, std::string sessionId, std::int64_t reservedCredits,
                           std::optional<std::string> service = std::nullopt);

  static bool validReservationId(std::string_view text);
  // The services whose holds may be of zero credits: "ai_text", "sms", "audio_upload".
  static bool allowsZeroHold(std::string_view service);

  const std::string& reservationId() const { return reservationId_; }
  const std::string& sessionId() const { return sessionId_; }
  const std::optional<std::string>& service() const { return service_; }
  std::int64_t reservedCredits() const { return reservedCredits_; }

  // "/me/billing/reservations/" and the reservation id (a UUID, so nothing needs encoding).
  std::string path() const;

  bool operator==(const BillingReservationTarget&) const = default;

 private:
  std::string reservationId_;
  std::string sessionId_;
  std::optional<std::string> service_;
  std::int64_t reservedCredits_;
};

enum class BillingReservationState {
  reserved,
  starting,
  active,
  stopping,
  settling,
  settled,
  cancelled,
  reconciliationRequired,
};

// The wire text: "reserved", ..., "reconciliation_required".
std::string_view toString(BillingReservationState state);
std::optional<BillingReservationState> billingReservationStateFromText(std::string_view text);

class BillingReservationStatus {
 public:
  static constexpr const char* kUnverified = "Unverified billing status";
  static constexpr const char* kInconsistent = "Inconsistent billing accounting";
  static constexpr const char* kIdentityChanged = "Billing response identity changed";
  static constexpr const char* kRegressed = "Billing status regressed";
  static constexpr const char* kConflicting = "Conflicting billing snapshot";

  // The verified snapshot of `json` for `target`. A body that is no JSON object throws JsonTypeError; a
  // snapshot of another hold or of a broken shape throws FormatError(kUnverified), one whose numbers do not
  // add up FormatError(kInconsistent).
  static BillingReservationStatus fromJson(const nlohmann::json& json,
                                           const BillingReservationTarget& target);
  // The members fromJson reads, with "reservation_id" of the target; the ceiling members only when the
  // snapshot has a ceiling, "deadline" (in UTC) and "stop_reason" only when present.
  nlohmann::json toJson() const;

  // The snapshot to keep when `next` arrives while this one is held: this one for an older wallet revision,
  // else `next`. Throws FormatError(kIdentityChanged) for a snapshot of another hold or price,
  // FormatError(kRegressed) when the accounting went backwards and FormatError(kConflicting) for a different
  // snapshot at the same wallet revision. Neither snapshot changes.
  BillingReservationStatus accept(const BillingReservationStatus& next) const;

  const BillingReservationTarget& target() const { return target_; }
  const std::string& sessionId() const { return sessionId_; }
  const std::string& service() const { return service_; }
  BillingReservationState state() const { return state_; }
  std::int64_t walletRevision() const { return walletRevision_; }
  std::int64_t authorizedCredits() const { return authorizedCredits_; }
  std::int64_t initialAuthorizedCredits() const { return initialAuthorizedCredits_; }
  const std::optional<std::int64_t>& holdCeilingCredits() const { return holdCeilingCredits_; }
  std::int64_t reservedCredits() const { return reservedCredits_; }
  std::int64_t creditsCharged() const { return creditsCharged_; }
  std::int64_t analysisCharged() const { return analysisCharged_; }
  std::int64_t payAsUsedCharged() const { return payAsUsedCharged_; }
  std::int64_t releasedCredits() const { return releasedCredits_; }
  bool customerChargeFinal() const { return customerChargeFinal_; }
  bool terminationConfirmed() const { return terminationConfirmed_; }
  const std::string& priceVersion() const { return priceVersion_; }
  const std::optional<utils::UtcInstant>& deadline() const { return deadline_; }
  const std::optional<std::string>& stopReason() const { return stopReason_; }

  // K: what was charged for the call itself.
  std::int64_t callCharge() const { return creditsCharged_ - analysisCharged_ - payAsUsedCharged_; }

  bool operator==(const BillingReservationStatus&) const = default;

 private:
  explicit BillingReservationStatus(BillingReservationTarget target) : target_(std::move(target)) {}

  BillingReservationTarget target_;
  std::string sessionId_;
  std::string service_;
  BillingReservationState state_ = BillingReservationState::reserved;
  std::int64_t walletRevision_ = 0;
  std::int64_t authorizedCredits_ = 0;
  std::int64_t initialAuthorizedCredits_ = 0;
  std::optional<std::int64_t> holdCeilingCredits_;
  std::int64_t reservedCredits_ = 0;
  std::int64_t creditsCharged_ = 0;
  std::int64_t analysisCharged_ = 0;
  std::int64_t payAsUsedCharged_ = 0;
  std::int64_t releasedCredits_ = 0;
  bool customerChargeFinal_ = false;
  bool terminationConfirmed_ = false;
  std::string priceVersion_;
  std::optional<utils::UtcInstant> deadline_;
  std::optional<std::string> stopReason_;
};

}  // namespace velmora
