/*
 * Reduces typed text to its ASCII digits and builds the phone or the code from them.
 */
#include "clientcore/features/numbers/state/caller_id_verification_rules.h"

namespace velmora::numbers {

namespace {

std::string digitsOf(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

}  // namespace

std::string addNumberPhone(std::string_view typed, std::string_view dialCode) {
  const std::string digits = digitsOf(typed);
  const std::string dialDigits = digitsOf(dialCode);
  // An empty prefix matches every text, so a dial code without digits must be ruled out before the
  // comparison.
  if (!dialDigits.empty() && digits.starts_with(dialDigits)) return "+" + digits;
  return std::string(dialCode) + digits;
}

std::string verificationCodeDigits(std::string_view text) {
  std::string digits = digitsOf(text);
  if (digits.size() > kVerificationCodeLength) digits.resize(kVerificationCodeLength);
  return digits;
}

}  // namespace velmora::numbers
