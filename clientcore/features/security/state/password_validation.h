#pragma once

// PasswordValidation: the five rules a new password must meet, in checklist order. Only ASCII letters,
// digits and punctuation count: an accented capital, a space or a non-ASCII symbol meets no rule. The length
// is counted in UTF-16 code units, as the service counts it.

#include <string>

namespace velmora {

struct PasswordValidation {
  bool minLength = false;
  bool uppercase = false;
  bool lowercase = false;
  bool digit = false;
  bool symbol = false;

  static constexpr int kMinLength = 8;

  bool acceptable() const { return minLength && uppercase && lowercase && digit && symbol; }
  static PasswordValidation validate(const std::string& password);
  bool operator==(const PasswordValidation&) const = default;
};

}  // namespace velmora
