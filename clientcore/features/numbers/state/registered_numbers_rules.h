#pragma once

// What the numbers page says about the account's numbers, decided without a widget: the status line of the
// limits, the rental slot texts the number search and the order recovery panel share, the order of the rows,
// and for one number its display form, its caller-id line, its retention lines and which keep or restore
// action it offers.
//
//   std::string line = registeredNumbersStatusText(texts, numbers);   // "You can add 1 more number"
//   std::optional<CallerIdLine> callerId = callerIdLine(number);      // nothing: no caller-id line

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/numbers/registered_numbers.h"
#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::numbers {

// The rental part of the status line: ordering unavailable; else the free, cooling and next slots joined
// with the catalog's pair text; else why no slot is left.
std::string numberRentalSlotStatus(const AppLocalizations& texts, const RegisteredNumbersData& data);

// Why an order was refused by the slot rule: when the next slot opens, or the rule itself.
std::string numberRentalCooldownRefusal(const AppLocalizations& texts,
                                        const std::optional<utils::UtcInstant>& nextSlot);

// The line under "Your numbers": caller-id slots, then rental slots, or the plan note without either.
std::string registeredNumbersStatusText(const AppLocalizations& texts, const RegisteredNumbersData& data);

// A time in the local short date-and-time form, in the catalog's language.
std::string numbersDateTime(const AppLocalizations& texts, utils::UtcInstant time);

// A rented number the account still holds and may keep or restore, as the number search page offers it:
// its purchase (where a tap leads), the number to show (the E.164 phone, else the raw number, formatted for
// display with the number's country as the region of a national number) and whether the action keeps the
// number (a cancellable scheduled release, or a number still eligible as caller id) or restores it.
struct RestorableNumber {
  std::string purchaseId;
  std::string display;
  bool keep = false;

  bool operator==(const RestorableNumber&) const = default;
};
// The held rented numbers whose retention allows a restore or whose release schedule can still be kept, and
// whose purchase id is valid, in list order.
std::vector<RestorableNumber> restorableNumbers(const RegisteredNumbersData& data);

// The E.164 phone formatted for display when the entry has one, else its raw number.
std::string registeredNumberDisplay(const ProfileRegisteredNumber& number);

// No retention, or a retention that is not waiting for activation on an eligible number not being released.
bool isCallerIdCapable(const ProfileRegisteredNumber& number);

enum class CallerIdLine { blocked, verified, pending, notVerified };

// The caller-id line of a verified, caller-id capable number; nothing otherwise.
std::optional<CallerIdLine> callerIdLine(const ProfileRegisteredNumber& number);

// The trailing button of a row: removal of a caller-id number, the status of a releasing rented number.
enum class NumberRowTrailing { none, remove, checkStatus };
NumberRowTrailing numberRowTrailing(const ProfileRegisteredNumber& number);

// The release schedule part of a rented number that is not being released.
enum class ScheduleRowPart { none, scheduleAction, scheduledDetails };
ScheduleRowPart scheduleRowPart(const ProfileRegisteredNumber& number);
// A scheduled release that the service still lets the user cancel.
bool offersScheduleKeep(const ProfileRegisteredNumber& number);

// The retention lines of a number in retention that is not being released, in order.
std::vector<std::string> retentionLines(const AppLocalizations& texts, const ProfileRegisteredNumber& number);

// The label of the retention's keep or restore button, when the number offers one.
std::optional<std::string> retentionActionLabel(const AppLocalizations& texts,
                                                const ProfileRegisteredNumber& number);

// The AI receptionist line belongs under a verified, caller-id capable rented number.
bool showsReceptionistLine(const ProfileRegisteredNumber& number);

struct OrderedNumbers {
  // The entry of the requested purchase first (when there is one), then the others in list order.
  std::vector<const ProfileRegisteredNumber*> rows;
  // A purchase was requested and no entry has it.
  bool requestedUnavailable = false;
};
OrderedNumbers orderRegisteredNumbers(const RegisteredNumbersData& data,
                                      const std::optional<std::string>& requestedPurchaseId);

}  // namespace velmora::numbers
