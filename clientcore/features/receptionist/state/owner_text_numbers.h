#pragma once

// Which of the user's numbers may receive the receptionist's text summaries: the owner's own verified
// phones (not the AI numbers the account rents, nor a number being released), each E.164 number once, in
// the order of the registered numbers. The service texts only those; "Automatic" (an empty phone) is the
// first of them.

#include <string_view>
#include <vector>

#include "clientcore/core/models/numbers/registered_numbers.h"

namespace velmora::receptionist {

std::vector<ProfileRegisteredNumber> ownerTextNumbers(const std::vector<ProfileRegisteredNumber>& numbers);
// Whether `phone` is exactly the E.164 number of one of them (no normalisation).
bool isOwnerTextNumber(const std::vector<ProfileRegisteredNumber>& numbers, std::string_view phone);

}  // namespace velmora::receptionist
