#pragma once

// The user texts of account failures. getAuthErrorMessage turns a service error code into its message
// (unknown codes get the generic request failure); accountErrorMessage gives the text the shared error
// notification shows for the account errors, and nothing for other failures, which have texts of their own.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora {

std::string getAuthErrorMessage(const AppLocalizations& catalog, std::string_view code);

// UserFacingException: its message; AccountLockedException: the locked-account text; AuthException: the
// message of its code; PasskeyUnavailableError: that this device does not support passkeys;
// OAuthNotConfiguredError (a provider without a client id in this build): the generic request failure.
// nullopt for every other failure.
std::optional<std::string> accountErrorMessage(const AppLocalizations& catalog, const std::exception& error);

}  // namespace velmora
