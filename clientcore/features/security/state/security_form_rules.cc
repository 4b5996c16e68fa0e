/*
 * Checks form input without changing it and builds the proof that a two-factor change sends. The
 * two validators fill an error struct whose any() tells the form whether to stop. For the proof,
 * canSubmitProof decides and makeProof then packs the same input, so callers run them in that
 * order.
 */
#include "clientcore/features/security/state/security_form_rules.h"

#include "clientcore/core/auth/password_validation.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/utf16_text.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::security {

namespace {

bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isAsciiAlnum(unsigned char c) {
  return isAsciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// Each check runs whatever the others found. With all three fields empty, only the first two
// report an error, since an empty confirmation equals an empty new password.
ChangePasswordErrors validateChangePassword(const AppLocalizations& texts, const std::string& current,
                                            const std::string& next, const std::string& confirmation) {
  ChangePasswordErrors errors;
  if (current.empty()) errors.current = texts.changeEmailPasswordRequired();
  if (!PasswordValidation::validate(next).acceptable())
    errors.next = texts.authResetValidatorPasswordRequirements();
  if (confirmation != next) errors.confirmation = texts.authResetValidatorPasswordMismatch();
  return errors;
}

ChangeEmailErrors validateChangeEmail(const AppLocalizations& texts, const std::string& address,
                                      const std::string& password) {
  ChangeEmailErrors errors;
  if (utils::trimmedCopy(address).empty())
    errors.address = texts.settingsChangeemailscreenPleaseFillInAllFields();
  if (password.empty()) errors.password = texts.changeEmailPasswordRequired();
  return errors;
}

bool isSixCharacterCode(const std::string& code) {
  // Six characters, not bytes: the field only takes digits, but a pasted text may hold anything.
  return utils::characterCount(utils::trimmedCopy(code)) == kAuthenticatorCodeLength;
}

// The length is compared in bytes, which is enough here: each byte must also be ASCII, so three
// two-byte letters pass the length of six but fail at the first byte.
bool isProofCodeValid(const std::string& code, bool isBackupCode) {
  const std::string trimmed = utils::trimmedCopy(code);
  const std::size_t length = isBackupCode ? kBackupCodeLength : kAuthenticatorCodeLength;
  if (trimmed.size() != length) return false;
  for (unsigned char c : trimmed) {
    if (isBackupCode ? !isAsciiAlnum(c) : !isAsciiDigit(c)) return false;
  }
  return true;
}

bool canSubmitProof(const std::string& password, const std::string& code, bool isBackupCode) {
  return !password.empty() && isProofCodeValid(code, isBackupCode);
}

// Does no checking of its own. It trims as isProofCodeValid does, so " 123456 " passes there and
// goes out as "123456"; the password is kept exactly as typed.
MFAChangeProof makeProof(const std::string& password, const std::string& code, bool isBackupCode) {
  return MFAChangeProof{.password = password, .code = utils::trimmedCopy(code), .isBackupCode = isBackupCode};
}

}  // namespace velmora::security
