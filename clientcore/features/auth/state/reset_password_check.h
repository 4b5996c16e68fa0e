#pragma once

// The check of the reset-password form when its button is pressed: only the first failing check gives an
// error (an empty code, then a new password that misses a rule, then a confirmation that differs exactly),
// and every check that passes clears its own error.

#include <optional>
#include <string>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::auth {

struct ResetPasswordErrors {
  std::optional<std::string> code;
  std::optional<std::string> newPassword;
  std::optional<std::string> confirmation;

  bool any() const { return code || newPassword || confirmation; }
  bool operator==(const ResetPasswordErrors&) const = default;
};

ResetPasswordErrors checkResetPassword(const AppLocalizations& texts, const std::string& code,
                                       const std::string& newPassword, const std::string& confirmation);

}  // namespace velmora::auth
