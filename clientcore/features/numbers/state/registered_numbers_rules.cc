/*
 * Turns the numbers data into the texts, choices and row order of the numbers page, as functions
 * that keep no state and change nothing they are given. The status line is built from parts that
 * are left out when they do not apply and then joined in pairs by the catalog. For a single
 * number, isCallerIdCapable feeds both the caller-id line and the receptionist line, and
 * scheduleRowPart feeds offersScheduleKeep. A number being released loses its schedule, retention
 * and restore parts and gets a status check instead if it was purchased.
 */
#include "clientcore/features/numbers/state/registered_numbers_rules.h"

#include <chrono>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/models/numbers/number_purchase_ids.h"

namespace velmora::numbers {

namespace {

// Folds from the left, so three parts a, b and c become pair(pair(a, b), c), and a single part
// comes back unchanged. The list must not be empty, as front() has no element to return then; both
// callers check this first.
std::string joinParts(const AppLocalizations& texts, const std::vector<std::string>& parts) {
  std::string joined = parts.front();
  for (std::size_t index = 1; index < parts.size(); ++index) {
    joined = texts.profileNumbersStatusPair(joined, parts[index]);
  }
  return joined;
}

// False for a number without retention, so callers need no check of their own.
bool awaitingActivation(const ProfileRegisteredNumber& number) {
  return number.rentalRetention &&
         number.rentalRetention->state() == RentalRetentionState::awaitingActivation;
}

}  // namespace

std::string numbersDateTime(const AppLocalizations& texts, utils::UtcInstant time) {
  // In the catalog's own language, whatever the process's default formatting locale is.
  return i18n::formatDateTime(
      i18n::FormatScope{.locale = i18n::parseLocaleTag(texts.localeName()), .catalog = &texts},
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(time));
}

std::string numberRentalSlotStatus(const AppLocalizations& texts, const RegisteredNumbersData& data) {
  // Comes before any counting, so free slots are not advertised while ordering is unavailable.
  if (data.didPurchaseUnavailable) return texts.selectNumberOrderingUnavailable();
  std::vector<std::string> parts;
  if (data.remainingDIDSlots() > 0) parts.push_back(texts.profileDIDSlotsAvailable(data.remainingDIDSlots()));
  if (data.didCoolingSlots > 0) parts.push_back(texts.numberRentalCoolingSlots(data.didCoolingSlots));
  if (data.didNextSlotAvailableAt) {
    parts.push_back(texts.numberRentalNextSlot(numbersDateTime(texts, *data.didNextSlotAvailableAt)));
  }
  // One free slot and two cooling ones with no next time give two joined parts. With no free slot,
  // no cooling slot and no next time the list is empty, and the text below says which limit was
  // hit.
  if (!parts.empty()) return joinParts(texts, parts);
  return data.attemptLimitedThisMonth() ? texts.profileDIDAttemptLimitReached()
                                        : texts.profileDIDLimitReached();
}

std::string numberRentalCooldownRefusal(const AppLocalizations& texts,
                                        const std::optional<utils::UtcInstant>& nextSlot) {
  if (nextSlot) return texts.numberRentalNextSlot(numbersDateTime(texts, *nextSlot));
  return texts.numberRentalSlotRule();
}

std::string registeredNumbersStatusText(const AppLocalizations& texts, const RegisteredNumbersData& data) {
  std::vector<std::string> parts;
  // A limit of zero leaves the part out, so a plan without caller-id slots is not told that it
  // reached a limit. With a limit of 3 and none remaining, the limit text is used.
  if (data.outboundLimit > 0) {
    parts.push_back(data.remainingOutboundSlots() < 1
                        ? texts.profileOutboundLimitReached()
                        : texts.profileOutboundSlotsAvailable(data.remainingOutboundSlots()));
  }
  if (data.didLimit > 0) parts.push_back(numberRentalSlotStatus(texts, data));
  if (parts.empty()) return texts.profileNumbersPlanLimitNote();
  return joinParts(texts, parts);
}

std::string registeredNumberDisplay(const ProfileRegisteredNumber& number) {
  // An empty phone is treated like a missing one, so the row falls back to the raw number and does
  // not show a blank.
  if (number.phoneE164 && !number.phoneE164->empty())
    return PhoneNumberService::formatForDisplay(*number.phoneE164);
  return PhoneNumberService::formatForDisplay(number.number);
}

bool isCallerIdCapable(const ProfileRegisteredNumber& number) {
  if (!number.rentalRetention) return true;
  // A number under retention has to pass all three tests; one without retention has already been
  // accepted above, whatever its other flags say.
  return !awaitingActivation(number) && number.prepaidCallerEligible && !number.isReleasing();
}

std::optional<CallerIdLine> callerIdLine(const ProfileRegisteredNumber& number) {
  if (number.status != "verified" || !isCallerIdCapable(number)) return std::nullopt;
  // Tested before outboundStatus, so a number that is verified but blocked shows as blocked. An
  // outbound status other than "verified" or "pending" ends as notVerified.
  if (number.isPrepaidCallerBlocked()) return CallerIdLine::blocked;
  if (number.outboundStatus == "verified") return CallerIdLine::verified;
  if (number.outboundStatus == "pending") return CallerIdLine::pending;
  return CallerIdLine::notVerified;
}

NumberRowTrailing numberRowTrailing(const ProfileRegisteredNumber& number) {
  // A number that was not purchased can be removed directly; a purchased one gets no removal
  // button, just a status check while it is releasing.
  if (!number.isPurchasedDid) return NumberRowTrailing::remove;
  return number.isReleasing() ? NumberRowTrailing::checkStatus : NumberRowTrailing::none;
}

ScheduleRowPart scheduleRowPart(const ProfileRegisteredNumber& number) {
  if (!number.isPurchasedDid || number.isReleasing() || !number.releaseSchedule) return ScheduleRowPart::none;
  // Having a schedule object is not enough to count as scheduled: without a generation the row
  // offers the action to schedule a release, with one it shows the details.
  return number.releaseSchedule->generation() ? ScheduleRowPart::scheduledDetails
                                              : ScheduleRowPart::scheduleAction;
}

bool offersScheduleKeep(const ProfileRegisteredNumber& number) {
  // The dereference relies on the left operand, since scheduledDetails is returned only when
  // releaseSchedule is set.
  return scheduleRowPart(number) == ScheduleRowPart::scheduledDetails && number.releaseSchedule->canKeep();
}

std::vector<std::string> retentionLines(const AppLocalizations& texts,
                                        const ProfileRegisteredNumber& number) {
  std::vector<std::string> lines;
  if (!number.rentalRetention || number.isReleasing()) return lines;
  const RentalRetention& retention = *number.rentalRetention;
  const RentalRetentionState state = retention.state();
  if (state == RentalRetentionState::scheduled) {
    lines.push_back(retention.coverageEndsAt()
                        ? texts.rentalCoverageEnds(numbersDateTime(texts, *retention.coverageEndsAt()))
                        : texts.rentalCoverageScheduled());
  }
  if (state == RentalRetentionState::reserved) lines.push_back(texts.rentalReserved());
  // Added after the state's own line for a scheduled or reserved number, and ahead of the waiting
  // line for a restoring one. For example, a reserved number with a restore date yields the
  // reserved line and then the date.
  if (retention.restoreBy() && state != RentalRetentionState::awaitingActivation) {
    lines.push_back(texts.rentalRestoreBy(numbersDateTime(texts, *retention.restoreBy())));
  }
  if (state == RentalRetentionState::restoring) lines.push_back(texts.rentalAwaitingCoverage());
  if (state == RentalRetentionState::awaitingActivation) {
    lines.push_back(texts.rentalAwaitingActivation());
    if (retention.activatesAt()) {
      lines.push_back(texts.planChangeStartsOn(numbersDateTime(texts, *retention.activatesAt())));
    }
  }
  return lines;
}

std::optional<std::string> retentionActionLabel(const AppLocalizations& texts,
                                                const ProfileRegisteredNumber& number) {
  if (!number.rentalRetention || number.isReleasing() || !number.rentalRetention->canRestore())
    return std::nullopt;
  // A release that is already scheduled suppresses this button, so that it does not stand beside
  // the keep action offersScheduleKeep may allow.
  if (number.releaseSchedule && number.releaseSchedule->generation()) return std::nullopt;
  if (!number.purchaseId || !isNumberPurchaseId(*number.purchaseId)) return std::nullopt;
  // The same action is worded as keeping while the number is still eligible as a caller and as
  // restoring once it is not.
  return number.prepaidCallerEligible ? texts.rentalKeepNumber() : texts.rentalRestoreNumber();
}

std::vector<RestorableNumber> restorableNumbers(const RegisteredNumbersData& data) {
  std::vector<RestorableNumber> found;
  for (const ProfileRegisteredNumber& number : data.registeredNumbers) {
    if (!number.isHeldRentedNumber()) continue;
    const bool keepable = number.releaseSchedule && number.releaseSchedule->canKeep();
    const bool restorable = number.rentalRetention && number.rentalRetention->canRestore();
    if (!keepable && !restorable) continue;
    // The purchase id is where a tap leads, so an entry without a valid one is dropped even if it
    // could be kept or restored.
    if (!number.purchaseId || !isNumberPurchaseId(*number.purchaseId)) continue;
    const std::string raw =
        number.phoneE164 && !number.phoneE164->empty() ? *number.phoneE164 : number.number;
    std::string display = raw;
    // The country gives a national number its region; when there is no country or the conversion
    // yields nothing, the raw form is what gets formatted.
    if (!number.countryCode.empty()) {
      if (const std::optional<std::string> e164 = PhoneNumberService::e164Of(raw, number.countryCode))
        display = *e164;
    }
    found.push_back({.purchaseId = *number.purchaseId,
                     .display = PhoneNumberService::formatForDisplay(display),
                     .keep = keepable || number.prepaidCallerEligible});
  }
  return found;
}

bool showsReceptionistLine(const ProfileRegisteredNumber& number) {
  return number.isPurchasedDid && number.status == "verified" && isCallerIdCapable(number);
}

// The rows point into data.registeredNumbers, so the data must outlive the result and its list
// must not change meanwhile. For entries a, b and c with b requested the order is b, a, c; with an
// unknown purchase it stays a, b, c and requestedUnavailable is true.
OrderedNumbers orderRegisteredNumbers(const RegisteredNumbersData& data,
                                      const std::optional<std::string>& requestedPurchaseId) {
  OrderedNumbers ordered;
  const ProfileRegisteredNumber* requested = nullptr;
  if (requestedPurchaseId) {
    for (const ProfileRegisteredNumber& number : data.registeredNumbers) {
      // The requested id is set here, so an entry without a purchase id cannot match. The first
      // match wins.
      if (number.purchaseId == requestedPurchaseId) {
        requested = &number;
        break;
      }
    }
    ordered.requestedUnavailable = requested == nullptr;
  }
  if (requested) ordered.rows.push_back(requested);
  for (const ProfileRegisteredNumber& number : data.registeredNumbers) {
    // Compares addresses and not ids, so a second entry with the same purchase id still keeps its
    // own row.
    if (&number != requested) ordered.rows.push_back(&number);
  }
  return ordered;
}

}  // namespace velmora::numbers
