/*
 * Checks a password in two passes, one for its length in UTF-16 units and one over its bytes for
 * the character rules.
 */
#include "clientcore/features/security/state/password_validation.h"

#include <glib.h>

namespace velmora {

PasswordValidation PasswordValidation::validate(const std::string& password) {
  PasswordValidation result;
  std::size_t units = 0;
  const char* text = password.c_str();
  const char* end = text + password.size();
  if (g_utf8_validate(text, static_cast<gssize>(password.size()), nullptr)) {
    for (const char* at = text; at < end; at = g_utf8_next_char(at)) {
      // Code points above 0xFFFF take a surrogate pair, so four such emoji count as 8 and meet the
      // minimum.
      units += g_utf8_get_char(at) > 0xFFFF ? 2 : 1;
    }
  } else {
    // Text that is not valid UTF-8, or holds a NUL byte, is counted in bytes.
    units = password.size();
  }
  result.minLength = units >= kMinLength;
  for (unsigned char c : password) {
    if (c >= 'A' && c <= 'Z')
      result.uppercase = true;
    else if (c >= 'a' && c <= 'z')
      result.lowercase = true;
    else if (c >= '0' && c <= '9')
      result.digit = true;
    else if (c >= 0x21 && c <= 0x7E && c != '\'')
      result.symbol = true;
  }
  return result;
}

}  // namespace velmora
