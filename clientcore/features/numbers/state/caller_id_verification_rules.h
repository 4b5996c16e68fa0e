#pragma once

// The rules of adding a caller-id number: the E.164 phone that a typed number and the chosen country's dial
// code make, and what the code fields keep of what is typed.
//
//   addNumberPhone("(312) 555-0147", "+1")   -> "+13125550147"
//   addNumberPhone("1 312 555 0147", "+1")   -> "+13125550147" (the country code is not added twice)

#include <string>
#include <string_view>

namespace velmora::numbers {

// The digits of `typed` after "+" when they begin with the dial code's digits, else after the dial code.
// Nothing else is judged here: an empty text gives the bare dial code, and the service decides.
std::string addNumberPhone(std::string_view typed, std::string_view dialCode);

// The longest a verification code is.
inline constexpr std::size_t kVerificationCodeLength = 6;

// The ASCII digits of `text`, at most kVerificationCodeLength of them.
std::string verificationCodeDigits(std::string_view text);

}  // namespace velmora::numbers
