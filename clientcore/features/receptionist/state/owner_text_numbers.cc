/*
 * Narrows the registered numbers to those that can receive text summaries; the membership test
 * runs the same filter, so both functions agree on what counts.
 */
#include "clientcore/features/receptionist/state/owner_text_numbers.h"

#include <algorithm>

namespace velmora::receptionist {

std::vector<ProfileRegisteredNumber> ownerTextNumbers(const std::vector<ProfileRegisteredNumber>& numbers) {
  std::vector<ProfileRegisteredNumber> kept;
  for (const ProfileRegisteredNumber& number : numbers) {
    if (number.status != "verified" || number.isPurchasedDid || number.isReleasing()) continue;
    if (!number.phoneE164 || number.phoneE164->empty()) continue;
    // The first entry of a phone wins: two verified entries of one number yield only the earlier,
    // with its other fields.
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const ProfileRegisteredNumber& earlier) {
      return earlier.phoneE164 == number.phoneE164;
    });
    if (!seen) kept.push_back(number);
  }
  return kept;
}

bool isOwnerTextNumber(const std::vector<ProfileRegisteredNumber>& numbers, std::string_view phone) {
  for (const ProfileRegisteredNumber& number : ownerTextNumbers(numbers))
    if (number.phoneE164 && *number.phoneE164 == phone) return true;
  return false;
}

}  // namespace velmora::receptionist
