/*
 * Checks the reset form in an else-if chain, so at most one error is set: with an empty code, a
 * weak password goes unreported until the next press. The texts are compared untrimmed.
 */
#include "clientcore/features/auth/state/reset_password_check.h"

#include "clientcore/core/auth/password_validation.h"

namespace velmora::auth {

ResetPasswordErrors checkResetPassword(const AppLocalizations& texts, const std::string& code,
                                       const std::string& newPassword, const std::string& confirmation) {
  ResetPasswordErrors errors;
  if (code.empty()) {
    errors.code = texts.authResetValidatorEnterCode();
  } else if (!PasswordValidation::validate(newPassword).acceptable()) {
    errors.newPassword = texts.authResetValidatorPasswordRequirements();
  } else if (confirmation != newPassword) {
    errors.confirmation = texts.authResetValidatorPasswordMismatch();
  }
  return errors;
}

}  // namespace velmora::auth
