#pragma once

// The user's phone numbers as GET "/me/numbers" answers them: RegisteredNumbersData holds the account's
// caller-id and rental limits, its rental slots and its numbers, each a ProfileRegisteredNumber: a caller-id
// number the user verified by SMS, or a number rented from the service (isPurchasedDid). The registered
// numbers provider builds them; the numbers pages, the number search, the caller-id choice and the plan tab
// read them. Values: every derived fact is computed on each read, nothing is cached inside.
//
// Reading: snake-case keys only; a missing or null key takes its default; a value of another JSON type fails
// the whole answer with JsonDecodeError; list entries that are not objects are skipped.
//
//   RegisteredNumbersData numbers = RegisteredNumbersData::fromJson(co_await api->getRegisteredNumbers());
//   if (numbers.canBuyDID()) ...

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/numbers/number_release_schedule.h"
#include "clientcore/core/models/numbers/rental_retention.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora {

class AppLocalizations;

struct ProfileRegisteredNumber {
  std::string label;
  std::string number;
  std::string countryCode;
  bool isPrimary = false;
  // "verified" (the default), "pending", "releasing", "released"; other values are kept as sent.
  std::string status = "verified";
  // "none" (the default), "pending", "verified".
  std::string outboundStatus = "none";
  bool isPurchasedDid = false;
  std::optional<std::string> phoneE164;
  std::optional<std::string> purchaseId;
  std::optional<std::string> releaseStatus;
  // Nothing unless the entry carries a valid schedule for its own number and purchase.
  std::optional<NumberReleaseSchedule> releaseSchedule;
  std::optional<RentalRetention> rentalRetention;
  // True when the key is missing; false when it holds anything but a bool, null included.
  bool prepaidCallerEligible = true;

  // Throws JsonDecodeError for a value that is not an object or a key of another type.
  static ProfileRegisteredNumber fromJson(const engine::JsonReader& in);

  // Being released: the status says so, a release status is present (even empty), or the retention does.
  bool isReleasing() const;
  bool isOutboundVerified() const;
  // Verified, allowed as the caller id of a prepaid call, and not waiting for activation.
  bool isOutboundEligible() const;
  // Verified, but the service does not let it be a prepaid call's caller id yet.
  bool isPrepaidCallerBlocked() const;
  // A rented number the account still holds: neither being released nor released.
  bool isHeldRentedNumber() const;
  // The label, or the catalog's default label when it is empty.
  std::string displayLabel(const AppLocalizations& l10n) const;

  bool operator==(const ProfileRegisteredNumber&) const = default;
};

struct RegisteredNumbersData {
  std::string userId;
  std::string name;
  std::int64_t phoneLimit = 1;
  std::int64_t outboundLimit = 1;
  std::int64_t didLimit = 0;
  std::int64_t didCount = 0;
  // The service's own count of the slots open for a rental, when it sends one.
  std::optional<std::int64_t> didOrderableSlots;
  std::int64_t didCoolingSlots = 0;
  // When the next rental slot opens.
  std::optional<utils::UtcInstant> didNextSlotAvailableAt;
  bool didPurchaseUnavailable = false;
  std::int64_t failedRentalAttemptsThisMonth = 0;
  std::vector<ProfileRegisteredNumber> registeredNumbers;

  // Integer keys take any number's integer part. Throws JsonDecodeError for a value that is not an object
  // or a key of another type.
  static RegisteredNumbersData fromJson(const nlohmann::json& json);

  // The verified caller-id numbers (entries that are not rented).
  std::int64_t nonDIDCount() const;
  // outboundLimit - nonDIDCount, within 0..99.
  std::int64_t remainingOutboundSlots() const;
  bool canAddMore() const { return remainingOutboundSlots() > 0; }
  bool hasRegisteredNumbers() const { return !registeredNumbers.empty(); }
  // phoneLimit - the number of entries, within 0..99.
  std::int64_t remainingSlots() const;
  // didOrderableSlots as sent (not clamped); otherwise didLimit - didCount - failed attempts, within 0..99.
  std::int64_t remainingDIDSlots() const;
  bool canBuyDID() const { return remainingDIDSlots() > 0; }
  // No slot left because of failed rentals this month while the limit itself is not reached.
  bool attemptLimitedThisMonth() const;
  std::int64_t heldRentedNumberCount() const;
  bool ownsNumber() const { return heldRentedNumberCount() > 0; }

  bool operator==(const RegisteredNumbersData&) const = default;
};

}  // namespace velmora
