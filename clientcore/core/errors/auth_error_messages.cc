/*
 * Turns account failures into text to show the user, in two steps: the exception's type picks a
 * fixed text or, for an AuthException, its code is looked up in a table. The table holds pointers
 * to catalog methods rather than texts, so the wording comes from whichever catalog the caller
 * passes. Several codes may share one text, as invalid_code, wrong_code and mfa_invalid_code do.
 */
#include "clientcore/core/errors/auth_error_messages.h"

#include <utility>

#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/errors/oauth_error.h"
#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/platform/passkey_authenticator.h"

namespace velmora {
namespace {

using Message = const std::string& (AppLocalizations::*)() const;

// In the order they are compared; the first match wins.
const std::pair<std::string_view, Message> kMessages[] = {
    {"recent_auth_required", &AppLocalizations::authRecentSignIn},
    {"email_change_unavailable", &AppLocalizations::authEmailChangeUnavailable},
    {"auth_request_failed", &AppLocalizations::authErrorRequestFailed},
    {"email_exists", &AppLocalizations::authErrorEmailExists},
    {"invalid_credentials", &AppLocalizations::authErrorInvalidCredentials},
    {"wrong_provider", &AppLocalizations::authErrorWrongProvider},
    {"weak_password", &AppLocalizations::authErrorWeakPassword},
    {"invalid_code", &AppLocalizations::authErrorInvalidCode},
    {"wrong_code", &AppLocalizations::authErrorInvalidCode},
    {"max_attempts", &AppLocalizations::authErrorMaxAttempts},
    {"no_password", &AppLocalizations::authErrorNoPassword},
    {"email_taken", &AppLocalizations::authErrorEmailTaken},
    {"email_not_verified", &AppLocalizations::authErrorEmailNotVerified},
    {"expired_code", &AppLocalizations::authErrorExpiredCode},
    {"user_not_found", &AppLocalizations::authErrorUserNotFound},
    {"account_disabled", &AppLocalizations::authErrorAccountDisabled},
    {"invalid_token", &AppLocalizations::authErrorInvalidToken},
    {"passkey_not_supported", &AppLocalizations::authErrorPasskeyNotSupported},
    {"passkey_registration_failed", &AppLocalizations::authErrorPasskeyRegistrationFailed},
    {"passkey_login_failed", &AppLocalizations::authErrorPasskeyLoginFailed},
    {"device_limit_exceeded", &AppLocalizations::authErrorDeviceLimitExceeded},
    {"account_locked", &AppLocalizations::authErrorAccountLocked},
    {"token_revoked", &AppLocalizations::authErrorTokenRevoked},
    {"mfa_required", &AppLocalizations::authErrorMfaRequired},
    {"mfa_invalid_code", &AppLocalizations::authErrorInvalidCode},
    {"mfa_challenge_expired", &AppLocalizations::authErrorMfaChallengeExpired},
    {"invalid_challenge_token", &AppLocalizations::authErrorMfaChallengeExpired},
    {"invalid_session", &AppLocalizations::authErrorMfaChallengeExpired},
    {"missing_session", &AppLocalizations::authErrorMfaChallengeExpired},
    {"mfa_already_enabled", &AppLocalizations::authErrorMfaAlreadyEnabled},
    {"auth_unavailable", &AppLocalizations::authErrorUnavailable},
    {"unknown_credential", &AppLocalizations::authErrorUnknownPasskey},
    {"passkeys_disabled", &AppLocalizations::authErrorPasskeyNotSupported},
    {"mfa_invalid_backup_code", &AppLocalizations::authErrorMfaInvalidBackupCode},
    {"native_auth_sync_failed", &AppLocalizations::authErrorNativeAuthSyncFailed},
};

}  // namespace

// Compares whole codes, case included, so "Invalid_Code" is not found. An unknown or empty code
// gets the same text as auth_request_failed, so a new service code still shows something until it
// has an entry.
std::string getAuthErrorMessage(const AppLocalizations& catalog, std::string_view code) {
  for (const auto& [known, message] : kMessages) {
    if (known == code) return (catalog.*message)();
  }
  return catalog.authErrorRequestFailed();
}

// The checks match derived types too, and the first match wins, so an error that fits two of them
// takes the earlier text.
std::optional<std::string> accountErrorMessage(const AppLocalizations& catalog, const std::exception& error) {
  // This message is returned as the exception carries it, without going through the catalog.
  if (const auto* userFacing = dynamic_cast<const UserFacingException*>(&error)) return userFacing->message();
  // Gives the same text as the account_locked code; the exception's retry time is not passed on.
  if (dynamic_cast<const AccountLockedException*>(&error)) return catalog.authErrorAccountLocked();
  if (dynamic_cast<const PasskeyUnavailableError*>(&error)) return catalog.authErrorPasskeyNotSupported();
  // A provider that this build leaves out has no text of its own; its button fails with the generic one.
  if (dynamic_cast<const oauth::OAuthNotConfiguredError*>(&error)) return catalog.authErrorRequestFailed();
  // Ends the search for every AuthException, since the lookup has a fallback text even for codes
  // it does not know.
  if (const auto* auth = dynamic_cast<const AuthException*>(&error))
    return getAuthErrorMessage(catalog, auth->code());
  // Leaves the wording to the caller. AccountDeletionBlockedError ends here, for example: it
  // derives from std::runtime_error and matches none of the types above.
  return std::nullopt;
}

}  // namespace velmora
