#pragma once

// The rules of the caller id an outbound call to the telephone network shows: which of the user's registered
// numbers may be shown (selectableCallerIds), which one a call starts from (pickOutboundCallerId), which are
// refused for prepaid calling and remembered for when the numbers cannot be had (refusedCallerIdDigits,
// publishRefusedCallerIds), and the message shown when no number can be used. Pure functions apart from the
// preference write and one user-scoped state provider:
//
//   refusedCallerIdChoiceProvider   the caller id refused at the last failed call start, or nothing when
//                                   the start failed for want of any id. The call engine sets it, the root's
//                                   caller-id dialogs read it and set it back to nothing when they close; it
//                                   is reset with every change of account (registerCallerIdChoiceResets).
//
//   OutboundCallerIdPick pick = pickOutboundCallerId({.requested = dialled.callerId, .registered = numbers,
//                                                     .knownRefused = refused, .saved = preferred});
//   if (!pick.callerId) container.read(refusedCallerIdChoiceProvider.notifier()).set(pick.refusedCallerId);

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/models/numbers/registered_numbers.h"
#include "engine/platform/preferences.h"
#include "engine/state/state_provider.h"

namespace velmora {

class AppLocalizations;

// Service identifiers of generated credentials start with this; they are never a caller id.
inline constexpr std::string_view kGeneratedCredentialPrefix = "gencred";

// Present, not blank, and not a generated credential.
bool isUsableCallerIdCandidate(const std::optional<std::string>& candidate);

// Both name the same number: equal ASCII digits, or a ten-digit number and the same with a leading "1" (a
// North American number with or without its country code). An empty digit string matches nothing.
bool sameCallerNumber(std::string_view a, std::string_view b);

// The numbers that may be shown as caller id (isOutboundEligible), in list order.
std::vector<ProfileRegisteredNumber> selectableCallerIds(const std::vector<ProfileRegisteredNumber>& numbers);
// The verified numbers a prepaid call refuses (isPrepaidCallerBlocked), in list order.
std::vector<ProfileRegisteredNumber> blockedCallerIds(const std::vector<ProfileRegisteredNumber>& numbers);

// The first selectable number that is the same number as `id` (by its number, else by its E.164 form), or
// nothing; nothing too for an id that is no usable candidate.
std::optional<ProfileRegisteredNumber> selectableCallerIdRow(
    const std::vector<ProfileRegisteredNumber>& numbers, const std::optional<std::string>& id);

// The outcome of a pick: at most one of the two is set. Neither means nothing can be used and nobody asked
// for a particular id.
struct OutboundCallerIdPick {
  std::optional<std::string> callerId;
  std::optional<std::string> refusedCallerId;

  bool operator==(const OutboundCallerIdPick&) const = default;
};

struct CallerIdPickInput {
  // The caller id given to the call.
  std::optional<std::string> requested;
  // The registered numbers; nothing when they cannot be had.
  std::optional<std::vector<ProfileRegisteredNumber>> registered;
  // The stored refused digits (prepaid_refused_caller_ids).
  std::vector<std::string> knownRefused;
  // The call state's current caller id (the engine passes it only when it starts with "+").
  std::optional<std::string> current;
  // The stored preferred caller id (preferred_caller_id).
  std::optional<std::string> saved;
};

// The explicit choice (the requested id, else the saved one) is used when it is selectable and refused
// otherwise, never replaced by another number. Without one the current id is kept when it is selectable,
// else the first selectable number is taken. Without the registered numbers the known-refused digits decide.
OutboundCallerIdPick pickOutboundCallerId(const CallerIdPickInput& input);

// True when the engine stores the pick as the preferred caller id: it chose the number itself (neither a
// requested nor a saved id was usable) from the registered numbers.
bool pickIsRememberedAsPreferred(const CallerIdPickInput& input, const OutboundCallerIdPick& pick);

// The distinct ASCII digit strings of the blocked numbers' numbers and E.164 forms, sorted as text.
std::vector<std::string> refusedCallerIdDigits(const std::vector<ProfileRegisteredNumber>& numbers);

// Writes refusedCallerIdDigits to prepaid_refused_caller_ids (an empty list clears earlier entries). A
// refused write is logged and the previous list stays; it never reaches the caller.
void publishRefusedCallerIds(engine::platform::Preferences& preferences,
                             const std::vector<ProfileRegisteredNumber>& numbers);

// "Your verified numbers can't be used as caller ID yet" when the numbers are known and one of them is
// blocked for prepaid calls; otherwise `fallback`, the caller's own text.
std::string noSelectableCallerIdMessage(const AppLocalizations& texts,
                                        const std::optional<std::vector<ProfileRegisteredNumber>>& numbers,
                                        const std::string& fallback);

inline const engine::StateProvider<std::optional<std::string>> refusedCallerIdChoiceProvider{
    "refusedCallerIdChoiceProvider", std::nullopt};

// Adds refusedCallerIdChoiceProvider to its slot of the per-user resets.
void registerCallerIdChoiceResets(UserScopedResets& resets);

}  // namespace velmora
