#include "clientcore/core/auth/password_validation.h"

namespace velmora {
namespace {

// The length in UTF-16 code units of UTF-8 text: one per code point, two for those past the basic plane
// (lead bytes 0xF0 and above). Continuation bytes count nothing.
std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) == 0x80) continue;
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool isRuleSymbol(unsigned char c) {
  const bool punctuation = (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
                           (c >= 0x7B && c <= 0x7E);
  return punctuation && c != '\'';
}

}  // namespace

PasswordValidation PasswordValidation::validate(std::string_view password) {
  PasswordValidation result;
  result.minLength = utf16Length(password) >= kMinLength;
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
