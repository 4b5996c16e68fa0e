#include "clientcore/core/auth/password_validation.h"

#include "clientcore/core/utils/utf16_text.h"

namespace velmora {
namespace {

bool isRuleSymbol(unsigned char c) {
  const bool punctuation = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
                           (c >= 0x7B && c <= 0x7E);
  return punctuation && c != '\'';
}

}  // namespace

PasswordValidation PasswordValidation::validate(std::string_view password) {
  PasswordValidation result;
  result.minLength = utils::utf16Length(password).value_or(0) >= kMinLength;
  for (const char c : password) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') result.uppercase = true;
    if (byte >= 'a' && byte <= 'z') result.lowercase = true;
    if (byte >= '0' && byte <= '9') result.digit = true;
    if (isRuleSymbol(byte)) result.symbol = true;
  }
  return result;
}

}  // namespace velmora
