/*
 * Reads the account's limits and numbers from JSON, then answers questions about them from the
 * plain fields. RegisteredNumbersData::fromJson() hands each object in the list to
 * ProfileRegisteredNumber::fromJson(), where a wrongly typed key read through the JsonReader fails
 * the whole answer, but an invalid release schedule is only left out. The predicates build on one
 * another: isReleasing() feeds isOutboundVerified(), which feeds isOutboundEligible(). Slot counts
 * computed here go through minus() and slots(), so extreme limits neither overflow nor leave the
 * range 0 to 99.
 */
#include "clientcore/core/models/numbers/registered_numbers.h"

#include <algorithm>
#include <cstdint>

#include "clientcore/core/models/billing/truncated_integer.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

namespace {

std::int64_t slots(std::int64_t value) { return std::clamp<std::int64_t>(value, 0, 99); }

// a - b, held at the ends of the range instead of overflowing (the limits are the service's numbers).
std::int64_t minus(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  // The subtraction overflows upwards only when b is negative: INT64_MAX - (-1) is held at
  // INT64_MAX, and INT64_MIN - 1 at INT64_MIN.
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? INT64_MAX : INT64_MIN;
  return difference;
}

// The fallback is static because a reference is returned: a local null would be gone when the
// caller reads it.
const nlohmann::json& rawMember(const nlohmann::json& json, const char* name) {
  static const nlohmann::json kNull;
  const auto found = json.find(name);
  return found == json.end() ? kNull : *found;
}

}  // namespace

ProfileRegisteredNumber ProfileRegisteredNumber::fromJson(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
  const nlohmann::json& raw = in.raw();
  (void)in.optional<std::string>("release_id");
  ProfileRegisteredNumber n;
  n.label = in.optionalOr<std::string>("label", "");
  n.number = in.optionalOr<std::string>("number", "");
  n.countryCode = in.optionalOr<std::string>("country_code", "");
  n.isPrimary = in.optionalOr<bool>("is_primary", false);
  n.status = in.optionalOr<std::string>("status", "verified");
  n.outboundStatus = in.optionalOr<std::string>("outbound_status", "none");
  n.isPurchasedDid = in.optionalOr<bool>("is_purchased_did", false);
  n.phoneE164 = in.optional<std::string>("phone_e164");
  n.purchaseId = in.optional<std::string>("purchase_id");
  n.releaseStatus = in.optional<std::string>("release_status");
  // release_schedule is passed on raw, so one of the wrong type gives nothing instead of failing
  // the entry.
  n.releaseSchedule = NumberReleaseSchedule::forProfile(
      rawMember(raw, "release_schedule"), rawMember(raw, "phone_e164"), rawMember(raw, "purchase_id"));
  n.rentalRetention = RentalRetention::parse(rawMember(raw, "rental_retention"));
  // Looked up directly because rawMember() would make a missing key, which counts as eligible,
  // look like a null, which does not.
  const auto eligible = raw.find("prepaid_caller_eligible");
  n.prepaidCallerEligible = eligible == raw.end() || (eligible->is_boolean() && eligible->get<bool>());
  return n;
}

bool ProfileRegisteredNumber::isReleasing() const {
  return status == "releasing" || releaseStatus.has_value() ||
         (rentalRetention && rentalRetention->state() == RentalRetentionState::releasing);
}

bool ProfileRegisteredNumber::isOutboundVerified() const {
  return !isReleasing() && outboundStatus == "verified";
}

bool ProfileRegisteredNumber::isOutboundEligible() const {
  return isOutboundVerified() && prepaidCallerEligible &&
         !(rentalRetention && rentalRetention->state() == RentalRetentionState::awaitingActivation);
}

// Also true for a verified number whose retention awaits activation, even when
// prepaidCallerEligible is true. A number being released is not blocked in this sense, as it is
// not outbound verified.
bool ProfileRegisteredNumber::isPrepaidCallerBlocked() const {
  return isOutboundVerified() && !isOutboundEligible();
}

bool ProfileRegisteredNumber::isHeldRentedNumber() const {
  return isPurchasedDid && !isReleasing() && status != "released";
}

std::string ProfileRegisteredNumber::displayLabel(const AppLocalizations& l10n) const {
  return label.empty() ? l10n.profileRegisteredNumberDefaultLabel() : label;
}

RegisteredNumbersData RegisteredNumbersData::fromJson(const nlohmann::json& json) {
  const engine::JsonReader in(json);
  if (!in.isObject()) in.fail("expected an object");
  (void)in.optional<std::string>("email");
  RegisteredNumbersData d;
  d.userId = in.optionalOr<std::string>("user_id", "");
  d.name = in.optionalOr<std::string>("name", "");
  d.phoneLimit = truncatedInteger(in, "phone_limit", 1);
  d.outboundLimit = truncatedInteger(in, "outbound_limit", 1);
  d.didLimit = truncatedInteger(in, "did_limit", 0);
  d.didCount = truncatedInteger(in, "did_count", 0);
  if (in.has("did_orderable_slots")) d.didOrderableSlots = truncatedInteger(in, "did_orderable_slots", 0);
  d.didCoolingSlots = truncatedInteger(in, "did_cooling_slots", 0);
  const nlohmann::json& nextSlot = rawMember(json, "did_next_slot_available_at");
  // An empty text counts as no date and does not reach the parser.
  if (nextSlot.is_string() && !nextSlot.get_ref<const std::string&>().empty())
    d.didNextSlotAvailableAt = utils::parseDateTime(nextSlot.get_ref<const std::string&>());
  // Only a JSON true sets the flag; a 1 or the text "true" leaves it false without an error.
  d.didPurchaseUnavailable = rawMember(json, "did_purchase_availability_unavailable") == true;
  d.failedRentalAttemptsThisMonth = truncatedInteger(in, "failed_rental_attempts_this_month", 0);
  if (const std::optional<engine::JsonReader> list = in.optional<engine::JsonReader>("registered_numbers")) {
    for (const engine::JsonReader& entry : list->elements()) {
      if (entry.isObject()) d.registeredNumbers.push_back(ProfileRegisteredNumber::fromJson(entry));
    }
  }
  return d;
}

std::int64_t RegisteredNumbersData::nonDIDCount() const {
  return std::count_if(registeredNumbers.begin(), registeredNumbers.end(),
                       [](const ProfileRegisteredNumber& n) { return !n.isPurchasedDid; });
}

std::int64_t RegisteredNumbersData::remainingOutboundSlots() const {
  return slots(minus(outboundLimit, nonDIDCount()));
}

std::int64_t RegisteredNumbersData::remainingSlots() const {
  return slots(minus(phoneLimit, static_cast<std::int64_t>(registeredNumbers.size())));
}

std::int64_t RegisteredNumbersData::remainingDIDSlots() const {
  // A negative count from the service is returned as it is; canBuyDID() and
  // attemptLimitedThisMonth() both treat it as no slot left.
  if (didOrderableSlots) return *didOrderableSlots;
  return slots(minus(minus(didLimit, didCount), failedRentalAttemptsThisMonth));
}

// With didLimit 2, didCount 1, one failed attempt and no didOrderableSlots, 2 - 1 - 1 leaves 0
// slots while 1 < 2, so this is true. With didCount 2 the limit itself is reached and it is false.
bool RegisteredNumbersData::attemptLimitedThisMonth() const {
  return remainingDIDSlots() <= 0 && failedRentalAttemptsThisMonth > 0 && didCount < didLimit;
}

std::int64_t RegisteredNumbersData::heldRentedNumberCount() const {
  return std::count_if(registeredNumbers.begin(), registeredNumbers.end(),
                       [](const ProfileRegisteredNumber& n) { return n.isHeldRentedNumber(); });
}

}  // namespace velmora
