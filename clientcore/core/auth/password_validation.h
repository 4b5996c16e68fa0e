#pragma once

// PasswordValidation: the five rules a new password has to meet (sign-up, password reset, password change),
// each checked on ASCII alone: at least 8 characters (UTF-16 code units), a letter A to Z, a letter a to z,
// a digit, and one of the printable ASCII punctuation characters other than the apostrophe. An accented
// capital, a space or a non-ASCII symbol meets no rule. Screens recompute it on every change of the field.

#include <string_view>

namespace velmora {

struct PasswordValidation {
  bool minLength = false;
  bool uppercase = false;
  bool lowercase = false;
  bool digit = false;
  bool symbol = false;

  static constexpr std::size_t kMinLength = 8;

  // `password` is UTF-8.
  static PasswordValidation validate(std::string_view password);

  bool acceptable() const { return minLength && uppercase && lowercase && digit && symbol; }

  bool operator==(const PasswordValidation&) const = default;
};

}  // namespace velmora
