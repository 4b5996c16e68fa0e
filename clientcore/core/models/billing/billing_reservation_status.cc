/*
 * Checks the server's snapshots of a credit hold and decides which of two successive snapshots
 * counts. A BillingReservationTarget names the hold that is expected; fromJson reads an answer
 * against it, first the shape of each value and then whether the amounts fit the state. accept
 * then compares a newly read status with the current one and returns the one to keep, while toJson
 * writes a status in the form fromJson reads. A contradiction ends in a FormatError whose message
 * tells the kind of failure, so a caller gets either a complete status or an exception.
 */
#include "clientcore/core/models/billing/billing_reservation_status.h"

#include <array>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/core/utils/utf16_text.h"
#include "clientcore/core/utils/uuid.h"

namespace velmora {

namespace {

// Identity texts of a hold (session ids, services, price versions, stop reasons) are 1 to 512 characters,
// counted as Unicode characters.
constexpr std::size_t kMaxIdentityCharacters = 512;
// One message serves all the constructor's checks, so a caller cannot tell from it which part of
// the target was refused.
constexpr const char* kTargetUnavailable = "Original billing authorization unavailable";

// A text for which characterCount gives no count is refused as well.
bool isIdentityText(std::string_view text) {
  const std::optional<std::size_t> characters = utils::characterCount(text);
  return characters && *characters >= 1 && *characters <= kMaxIdentityCharacters;
}

std::optional<std::string> identityText(const nlohmann::json* value) {
  return contract::textOfCharacters(value, 1, kMaxIdentityCharacters);
}

// Serves both directions, toString and billingReservationStateFromText. A new state needs an entry
// here: without one it is written as "reserved" and its text is not recognised when read.
constexpr std::array<std::pair<BillingReservationState, std::string_view>, 8> kStates{{
    {BillingReservationState::reserved, "reserved"},
    {BillingReservationState::starting, "starting"},
    {BillingReservationState::active, "active"},
    {BillingReservationState::stopping, "stopping"},
    {BillingReservationState::settling, "settling"},
    {BillingReservationState::settled, "settled"},
    {BillingReservationState::cancelled, "cancelled"},
    {BillingReservationState::reconciliationRequired, "reconciliation_required"},
}};

// The value, or a FormatError with `message` when it is missing.
template <typename T>
T require(std::optional<T> value, const char* message) {
  // Throwing here lets fromJson assign each field in one expression, with no half-read value to
  // handle afterwards.
  if (!value) throw FormatError(message);
  return std::move(*value);
}

void check(bool holds, const char* message) {
  if (!holds) throw FormatError(message);
}

}  // namespace

BillingReservationTarget::BillingReservationTarget(std::string reservationId, std::string sessionId,
                                                   std::int64_t reservedCredits,
                                                   std::optional<std::string> service)
    : reservationId_(std::move(reservationId)),
      sessionId_(std::move(sessionId)),
      service_(std::move(service)),
      reservedCredits_(reservedCredits) {
  // The checks read the members, not the parameters, because the texts have already been moved out
  // of the parameters. A throw here means that no target comes into being.
  check(validReservationId(reservationId_), kTargetUnavailable);
  check(isIdentityText(sessionId_), kTargetUnavailable);
  check(!service_ || isIdentityText(*service_), kTargetUnavailable);
  // A hold of 0 needs a named service that allows it: "sms" may have 0, while "recording" or an
  // absent service needs at least 1.
  const std::int64_t minimum = service_ && allowsZeroHold(*service_) ? 0 : 1;
  check(reservedCredits_ >= minimum && reservedCredits_ <= contract::kMaxSafeInteger, kTargetUnavailable);
}

bool BillingReservationTarget::validReservationId(std::string_view text) {
  return utils::isCanonicalUuidV7(text);
}

// The comparison is exact, letter case included. The constructor and fromJson both take their
// lower bound from here, so a change moves both.
bool BillingReservationTarget::allowsZeroHold(std::string_view service) {
  return service == "ai_text" || service == "sms" || service == "audio_upload";
}

// The id goes in unescaped; the constructor has let through only a canonical UUID, which consists
// of hexadecimal digits and hyphens.
std::string BillingReservationTarget::path() const { return "/me/billing/reservations/" + reservationId_; }

std::string_view toString(BillingReservationState state) {
  for (const auto& [known, text] : kStates) {
    if (known == state) return text;
  }
  return "reserved";
}

std::optional<BillingReservationState> billingReservationStateFromText(std::string_view text) {
  for (const auto& [state, known] : kStates) {
    if (known == text) return state;
  }
  return std::nullopt;
}

BillingReservationStatus BillingReservationStatus::fromJson(const nlohmann::json& json,
                                                            const BillingReservationTarget& target) {
  using contract::has;
  using contract::integerIn;
  using contract::member;
  if (!json.is_object()) throw JsonTypeError("a JSON object");

  // Either key switches to the form with a ceiling, and both are then required. With neither, the
  // initial amount is read from "authorized_credits", so the two are equal.
  const bool hasCeiling = has(json, "initial_authorized_credits") || has(json, "hold_ceiling_credits");
  const nlohmann::json* initial =
      member(json, hasCeiling ? "initial_authorized_credits" : "authorized_credits");
  // A missing key counts 0; a key that is present must hold an amount.
  const auto amountOrZero = [&](std::string_view key) -> std::optional<std::int64_t> {
    // Separates absent from malformed: without the key the result is 0, while a key with an unfit
    // value gives nothing and makes require throw.
    if (!has(json, key)) return 0;
    return integerIn(member(json, key), 0);
  };

  // Filled field by field below; a throw discards it, so no partly read status gets out.
  BillingReservationStatus status(target);
  // Shape: does the snapshot belong to the hold, and is every value of its kind?
  check(contract::text(member(json, "reservation_id")) == target.reservationId(), kUnverified);
  status.sessionId_ = require(identityText(member(json, "session_id")), kUnverified);
  status.service_ = require(identityText(member(json, "service")), kUnverified);
  check(status.sessionId_ == target.sessionId(), kUnverified);
  // The service is compared only when the target names one; otherwise the one in the answer is
  // taken over.
  check(!target.service() || status.service_ == *target.service(), kUnverified);
  const std::optional<std::string> state = contract::text(member(json, "state"));
  // An unknown state text is refused and not mapped to a default, because the accounting rules
  // below depend on the state.
  status.state_ = require(state ? billingReservationStateFromText(*state) : std::nullopt, kUnverified);
  status.walletRevision_ = require(integerIn(member(json, "wallet_revision"), 1), kUnverified);
  // Zero is allowed only without a ceiling. With one, even a service that may hold 0 must have at
  // least 1 in both the authorized and the initial amount.
  const std::int64_t minimum =
      BillingReservationTarget::allowsZeroHold(status.service_) && !hasCeiling ? 0 : 1;
  status.authorizedCredits_ = require(integerIn(member(json, "authorized_credits"), minimum), kUnverified);
  status.initialAuthorizedCredits_ = require(integerIn(initial, minimum), kUnverified);
  if (hasCeiling) {
    status.holdCeilingCredits_ = require(integerIn(member(json, "hold_ceiling_credits"), 1), kUnverified);
  }
  status.reservedCredits_ = require(integerIn(member(json, "reserved_credits"), 0), kUnverified);
  status.creditsCharged_ = require(integerIn(member(json, "credits_charged"), 0), kUnverified);
  status.analysisCharged_ = require(amountOrZero("analysis_charged"), kUnverified);
  status.payAsUsedCharged_ = require(amountOrZero("pay_as_used_charged"), kUnverified);
  status.releasedCredits_ = require(integerIn(member(json, "released_credits"), 0), kUnverified);
  status.customerChargeFinal_ =
      require(contract::boolean(member(json, "customer_charge_final")), kUnverified);
  status.terminationConfirmed_ =
      require(contract::boolean(member(json, "termination_confirmed")), kUnverified);
  status.priceVersion_ = require(identityText(member(json, "price_version")), kUnverified);
  if (has(json, "stop_reason"))
    status.stopReason_ = require(identityText(member(json, "stop_reason")), kUnverified);
  if (has(json, "deadline"))
    status.deadline_ = require(contract::instant(member(json, "deadline")), kUnverified);

  // Accounting: do the numbers add up for the state the hold is in? Every amount is at most 2^53 - 1, so no
  // difference below can overflow.
  using State = BillingReservationState;
  const std::int64_t a = status.authorizedCredits_;
  const std::int64_t i = status.initialAuthorizedCredits_;
  const std::int64_t r = status.reservedCredits_;
  const std::int64_t x = status.creditsCharged_;
  const std::int64_t n = status.analysisCharged_;
  const std::int64_t l = status.releasedCredits_;
  const std::int64_t k = status.callCharge();
  const State s = status.state_;
  const bool final = status.customerChargeFinal_;
  // Ties the snapshot to the amount the target was built with. Without a ceiling this also pins
  // the authorized amount to it, so such a hold cannot grow.
  check(i == target.reservedCredits(), kInconsistent);
  if (status.holdCeilingCredits_) {
    const std::int64_t c = *status.holdCeilingCredits_;
    // The hold may grow from its initial amount up to the ceiling, and the ceiling must leave room
    // for that: 100 initial, 150 authorized and 300 as ceiling pass, while a ceiling of 100 fails.
    check(i <= a && a <= c && i < c, kInconsistent);
  }
  check(k >= 0, kInconsistent);
  // An analysis charge appears in the settled state alone.
  check(n == 0 || s == State::settled, kInconsistent);
  check(k <= a, kInconsistent);
  check(r <= a - k, kInconsistent);
  // The authorized amount splits fully into call charge, reserved and released. With a = 100 and k
  // = 30, the remaining 70 must be covered by r and l together.
  check(l == a - k - r, kInconsistent);
  // Works in both directions: a settled or cancelled hold must be marked final, and no other state
  // may be.
  check(final == (s == State::settled || s == State::cancelled), kInconsistent);
  // Decides where the rest of the split sits. With 70 left over, an open hold has r = 70 and l =
  // 0, a final one r = 0 and l = 70.
  check(final ? r == 0 : l == 0, kInconsistent);
  check(s != State::cancelled || x == 0, kInconsistent);
  // A hold that is merely reserved has not run yet: no charge, no confirmed termination, no
  // deadline.
  check(s != State::reserved || (x == 0 && !status.terminationConfirmed_ && !status.deadline_),
        kInconsistent);
  // A cancelled hold may come with or without a deadline, since it can be cancelled before or
  // after it started.
  check(s == State::reserved || s == State::cancelled || status.deadline_.has_value(), kInconsistent);
  // Settling presupposes a confirmed termination. The other states are not bound by this check.
  check((s != State::settled && s != State::settling) || status.terminationConfirmed_, kInconsistent);
  return status;
}

nlohmann::json BillingReservationStatus::toJson() const {
  nlohmann::json out{{"reservation_id", target_.reservationId()},
                     {"session_id", sessionId_},
                     {"service", service_},
                     {"state", std::string(toString(state_))},
                     {"wallet_revision", walletRevision_},
                     {"authorized_credits", authorizedCredits_},
                     {"reserved_credits", reservedCredits_},
                     {"credits_charged", creditsCharged_},
                     {"analysis_charged", analysisCharged_},
                     {"pay_as_used_charged", payAsUsedCharged_},
                     {"released_credits", releasedCredits_},
                     {"customer_charge_final", customerChargeFinal_},
                     {"termination_confirmed", terminationConfirmed_},
                     {"price_version", priceVersion_}};
  // Both keys are written together or not at all. The initial amount alone would make fromJson
  // expect a ceiling and refuse the object; without a ceiling it equals the authorized amount
  // anyway.
  if (holdCeilingCredits_) {
    out["initial_authorized_credits"] = initialAuthorizedCredits_;
    out["hold_ceiling_credits"] = *holdCeilingCredits_;
  }
  if (deadline_) out["deadline"] = utils::formatUtcInstant(*deadline_);
  if (stopReason_) out["stop_reason"] = *stopReason_;
  return out;
}

// Call it on the status held so far, with the newly read one as `next`. The result is a copy of
// one of the two, and the current status is not changed.
BillingReservationStatus BillingReservationStatus::accept(const BillingReservationStatus& next) const {
  const BillingReservationStatus& current = *this;
  // Identity comes before the revision test, so an answer about another hold throws even when it
  // is older. Initial amount, ceiling and price version count as identity and stay fixed for the
  // life of the hold.
  check(next.target_.reservationId() == current.target_.reservationId() &&
            next.sessionId_ == current.sessionId_ && next.service_ == current.service_ &&
            next.initialAuthorizedCredits_ == current.initialAuthorizedCredits_ &&
            next.holdCeilingCredits_ == current.holdCeilingCredits_ &&
            next.priceVersion_ == current.priceVersion_,
        kIdentityChanged);
  // A stale answer (an older wallet revision) is ignored.
  if (next.walletRevision_ < current.walletRevision_) return current;

  // From here on `next` has the same or a newer revision, so the amounts below may stay or grow
  // but not fall.
  check(next.authorizedCredits_ >= current.authorizedCredits_, kRegressed);
  check(next.payAsUsedCharged_ >= current.payAsUsedCharged_, kRegressed);
  check(next.callCharge() >= current.callCharge(), kRegressed);
  // The reserved part may rise only by what was newly authorized. If the authorization goes from
  // 100 to 150, a reserve of 70 may become at most 120; with no new authorization it cannot rise.
  check(next.reservedCredits_ - current.reservedCredits_ <=
            next.authorizedCredits_ - current.authorizedCredits_,
        kRegressed);
  // Both flags are one-way: once true, a later snapshot may not take them back.
  check(!current.customerChargeFinal_ || next.customerChargeFinal_, kRegressed);
  check(!current.terminationConfirmed_ || next.terminationConfirmed_, kRegressed);
  // A deadline, once set, must stay present and may move earlier but not later.
  check(!current.deadline_ || (next.deadline_ && *next.deadline_ <= *current.deadline_), kRegressed);
  // After the final charge the state and these amounts are frozen, even under a newer revision.
  // The stop reason is not in the list and may still change.
  check(!current.customerChargeFinal_ ||
            (next.state_ == current.state_ && next.creditsCharged_ == current.creditsCharged_ &&
             next.analysisCharged_ == current.analysisCharged_ &&
             next.payAsUsedCharged_ == current.payAsUsedCharged_ &&
             next.authorizedCredits_ == current.authorizedCredits_),
        kRegressed);
  // Older revisions were returned above, so a difference here means that `next` is newer.
  if (next.walletRevision_ != current.walletRevision_) return next;

  // The same wallet revision is the same snapshot: it must repeat the accounting exactly.
  check(next.authorizedCredits_ == current.authorizedCredits_ && next.state_ == current.state_ &&
            next.creditsCharged_ == current.creditsCharged_ &&
            next.analysisCharged_ == current.analysisCharged_ &&
            next.payAsUsedCharged_ == current.payAsUsedCharged_ &&
            next.reservedCredits_ == current.reservedCredits_ &&
            next.releasedCredits_ == current.releasedCredits_ &&
            next.terminationConfirmed_ == current.terminationConfirmed_ &&
            next.deadline_ == current.deadline_ && next.stopReason_ == current.stopReason_,
        kConflicting);
  // customerChargeFinal_ needs no comparison of its own for statuses read by fromJson, which ties
  // it to the state.
  return next;
}

}  // namespace velmora
