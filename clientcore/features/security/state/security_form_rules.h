#pragma once

// The rules of the account-security forms, checked when the user submits: which field errors the password
// and e-mail change forms show, and when a code has the form the service expects. Each error is the catalog
// text shown under its field, or nothing.

#include <optional>
#include <string>

#include "clientcore/core/auth/mfa_records.h"

namespace velmora {
class AppLocalizations;
}  // namespace velmora

namespace velmora::security {

struct ChangePasswordErrors {
  std::optional<std::string> current;
  std::optional<std::string> next;
  std::optional<std::string> confirmation;
  bool any() const { return current || next || confirmation; }
};

// All three at once: the current password empty (not trimmed), the new one missing a rule, the confirmation
// not exactly the new one.
ChangePasswordErrors validateChangePassword(const AppLocalizations& texts, const std::string& current,
                                            const std::string& next, const std::string& confirmation);

struct ChangeEmailErrors {
  std::optional<std::string> address;
  std::optional<std::string> password;
  bool any() const { return address || password; }
};

// The address is checked trimmed, the password as typed; the address's form is the service's to judge.
ChangeEmailErrors validateChangeEmail(const AppLocalizations& texts, const std::string& address,
                                      const std::string& password);

// A trimmed code of exactly six characters (the set-up verification and the e-mail change confirmation).
bool isSixCharacterCode(const std::string& code);

// The proof dialog: an authenticator code of six digits, or a backup code of eight ASCII letters or digits
// (either case), after trimming; and a password that is not empty.
bool isProofCodeValid(const std::string& code, bool isBackupCode);
bool canSubmitProof(const std::string& password, const std::string& code, bool isBackupCode);
MFAChangeProof makeProof(const std::string& password, const std::string& code, bool isBackupCode);

// The longest code each kind of field accepts.
inline constexpr std::size_t kAuthenticatorCodeLength = 6;
inline constexpr std::size_t kBackupCodeLength = 8;

}  // namespace velmora::security
