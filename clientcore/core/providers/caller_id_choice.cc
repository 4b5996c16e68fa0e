/*
 * Decides which phone number an outbound call shows, from the ids the caller offers and the user's
 * registered numbers. A pick first settles whether there is an explicit choice, then tests it
 * against the registered list, or against stored refused digits when there is no list. Those
 * digits are written to the preferences while the numbers are known, so a later pick without the
 * list can still refuse a blocked number. Numbers are compared by their digits throughout, because
 * the same number can arrive in differently formatted texts.
 */
#include "clientcore/core/providers/caller_id_choice.h"

#include <algorithm>
#include <set>

#include "clientcore/core/auth/caller_id_preferences.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

namespace {

// Keeps '0' to '9' and drops the rest, so "+1 (212) 555-0123" becomes "12125550123". A text
// without digits gives an empty string, which callers must handle.
std::string asciiDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

// Compares through sameCallerNumber rather than by plain equality, so a stored "12125550123" also
// refuses "(212) 555-0123".
bool knownRefused(const std::vector<std::string>& refused, std::string_view id) {
  return std::any_of(refused.begin(), refused.end(),
                     [id](const std::string& digits) { return sameCallerNumber(digits, id); });
}

// The explicit choice: the requested id when usable, else the saved one when usable.
std::optional<std::string> explicitChoice(const CallerIdPickInput& input) {
  // A blank or generated requested id does not count as a choice, so the saved id gets its turn.
  if (isUsableCallerIdCandidate(input.requested)) return input.requested;
  if (isUsableCallerIdCandidate(input.saved)) return input.saved;
  return std::nullopt;
}

}  // namespace

bool isUsableCallerIdCandidate(const std::optional<std::string>& candidate) {
  if (!candidate || utils::trimWhiteSpace(*candidate).empty()) return false;
  return !candidate->starts_with(kGeneratedCredentialPrefix);
}

bool sameCallerNumber(std::string_view a, std::string_view b) {
  const std::string first = asciiDigits(a);
  const std::string second = asciiDigits(b);
  // Without this test two texts that hold no digits would both reduce to "" and count as the same
  // number.
  if (first.empty() || second.empty()) return false;
  if (first == second) return true;
  // The length test limits the country code rule to ten-digit numbers: "2125550123" matches
  // "12125550123", but "911" does not match "1911".
  if (first.size() == 10 && second == "1" + first) return true;
  return second.size() == 10 && first == "1" + second;
}

std::vector<ProfileRegisteredNumber> selectableCallerIds(
    const std::vector<ProfileRegisteredNumber>& numbers) {
  std::vector<ProfileRegisteredNumber> selectable;
  std::copy_if(numbers.begin(), numbers.end(), std::back_inserter(selectable),
               [](const ProfileRegisteredNumber& number) { return number.isOutboundEligible(); });
  return selectable;
}

std::vector<ProfileRegisteredNumber> blockedCallerIds(const std::vector<ProfileRegisteredNumber>& numbers) {
  std::vector<ProfileRegisteredNumber> blocked;
  std::copy_if(numbers.begin(), numbers.end(), std::back_inserter(blocked),
               [](const ProfileRegisteredNumber& number) { return number.isPrepaidCallerBlocked(); });
  return blocked;
}

std::optional<ProfileRegisteredNumber> selectableCallerIdRow(
    const std::vector<ProfileRegisteredNumber>& numbers, const std::optional<std::string>& id) {
  // Past this test the id holds a value, which the dereferences below rely on.
  if (!isUsableCallerIdCandidate(id)) return std::nullopt;
  for (const ProfileRegisteredNumber& number : numbers) {
    if (!number.isOutboundEligible()) continue;
    if (sameCallerNumber(number.number, *id)) return number;
    if (number.phoneE164 && sameCallerNumber(*number.phoneE164, *id)) return number;
  }
  return std::nullopt;
}

OutboundCallerIdPick pickOutboundCallerId(const CallerIdPickInput& input) {
  const std::optional<std::string> chosen = explicitChoice(input);
  if (!input.registered) {
    if (chosen) {
      // The digits are all there is to go by here, so a chosen id that is not among them is
      // accepted as it stands.
      if (knownRefused(input.knownRefused, *chosen)) return {.refusedCallerId = chosen};
      return {.callerId = chosen};
    }
    // A refused current id gives an empty pick and not a refusedCallerId, since nobody asked for
    // that id.
    if (!isUsableCallerIdCandidate(input.current) || knownRefused(input.knownRefused, *input.current))
      return {};
    return {.callerId = input.current};
  }
  const std::vector<ProfileRegisteredNumber>& numbers = *input.registered;
  if (chosen) {
    // An explicit choice that cannot be used is refused, never swapped for another of the user's numbers.
    if (selectableCallerIdRow(numbers, chosen)) return {.callerId = chosen};
    return {.refusedCallerId = chosen};
  }
  if (selectableCallerIdRow(numbers, input.current)) return {.callerId = input.current};
  const std::vector<ProfileRegisteredNumber> selectable = selectableCallerIds(numbers);
  if (!selectable.empty()) return {.callerId = selectable.front().number};
  return {};
}

// Expects the same input the pick was made from. A current id that was kept counts as well as the
// first selectable number.
bool pickIsRememberedAsPreferred(const CallerIdPickInput& input, const OutboundCallerIdPick& pick) {
  return pick.callerId && input.registered && !isUsableCallerIdCandidate(input.requested) &&
         !isUsableCallerIdCandidate(input.saved);
}

std::vector<std::string> refusedCallerIdDigits(const std::vector<ProfileRegisteredNumber>& numbers) {
  // The set removes duplicates and sorts: a number and its E.164 form with equal digits leave one
  // entry, while a ten-digit form and the same with "1" leave two.
  std::set<std::string> digits;
  for (const ProfileRegisteredNumber& number : blockedCallerIds(numbers)) {
    for (const std::string& text : {number.number, number.phoneE164.value_or("")}) {
      std::string kept = asciiDigits(text);
      // A missing E.164 form arrives here as "" and is dropped.
      if (!kept.empty()) digits.insert(std::move(kept));
    }
  }
  return {digits.begin(), digits.end()};
}

void publishRefusedCallerIds(engine::platform::Preferences& preferences,
                             const std::vector<ProfileRegisteredNumber>& numbers) {
  const std::vector<std::string> digits = refusedCallerIdDigits(numbers);
  if (!preferences.setStringList(kPrepaidRefusedCallerIdsKey, digits)) {
    devWarn("Storing the refused caller ids failed; the previous list stays", "CallerId",
            {{"count", digits.size()}});
  }
}

std::string noSelectableCallerIdMessage(const AppLocalizations& texts,
                                        const std::optional<std::vector<ProfileRegisteredNumber>>& numbers,
                                        const std::string& fallback) {
  if (numbers && !blockedCallerIds(*numbers).empty()) return texts.prepaidCallerIdNoneEligible();
  return fallback;
}

void registerCallerIdChoiceResets(UserScopedResets& resets) {
  resets.add(UserScopeSlot::refusedCallerId, {refusedCallerIdChoiceProvider});
}

}  // namespace velmora
