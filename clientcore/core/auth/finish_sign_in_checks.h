#pragma once

// finishSignInChecks: what every sign-in road does once it has a session and before the user enters the app.
// A session that could not be stored (a refused keyring, a full disk) is told to the user, who stays signed
// in until the application quits.
// An account scheduled for deletion goes to the deletion notice; a pending Google or Apple account link is
// completed when the session is a full one of the same user (and dropped, with a notice, when it belongs to
// someone else); a session limited to device management is held on the device limit screen, carrying the
// link until a full session completes it.
//
// The caller (the sign-in steps, which live with the app) owns the chain; a screen that goes mid-way does not
// stop it, and the notices of a screen that went are only logged. The checks never navigate: the deletion
// notice and the device limit screen are session events (AccountDeletionPending, DeviceManagementRequired
// with the link) on the account service's SessionEvents, which the shell turns into locations; the device
// limit is also held in the post-sign-in gate.
//
//   const bool sentElsewhere = co_await finishSignInChecks({catalog, notices}, auth, link, session);
//   if (!sentElsewhere) { /* fetch the profile, then go to "/splash" */ }

#include <optional>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/auth_token_response.h"
#include "clientcore/core/auth/oauth_link_request.h"
#include "clientcore/core/auth/sign_in_notices.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"

namespace velmora {

// What the screen running the checks lends them; both outlive the chain.
struct SignInChecksContext {
  const AppLocalizations& catalog;
  SignInNotices& notices;
};

// "Google" for the provider "google", "Apple" for any other.
const char* oauthProviderLabel(const std::string& provider);

// True when it sent the user elsewhere (published a session event) and the caller must stop; false when the
// caller goes on with its own post-sign-in steps. Fails only with CancelledError (a failed link completion is
// a notice, not a failure).
engine::Task<bool> finishSignInChecks(SignInChecksContext context, AuthService& service,
                                      std::optional<OAuthLinkRequest> link, AuthTokenResponse response);

}  // namespace velmora
