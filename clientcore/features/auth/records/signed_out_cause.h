#pragma once

// Why a session was ended here, as the sign-in screen tells the user. The account layer ends sessions with a
// reason for the log (SessionSignedOut::reason); these are its forms:
//
//   "token_version_mismatch"       the service's token version moved past ours (the REST client saw it)
//   "refresh_rejected_<status>"    the service refused to renew the session (401 or 403)
//   "sse_token_revoked:<why>"      the service revoked this device's session over the live events
//   "email_changed"                the user changed the e-mail address and signs in with the new one
//
// A reason of another form is a sign-out the user need not be told about.

#include <optional>
#include <string_view>

namespace velmora::auth {

enum class SignedOutCause { tokenVersionChanged, refreshRefused, tokenRevoked, emailChanged };

std::optional<SignedOutCause> signedOutCauseOf(std::string_view reason);

}  // namespace velmora::auth
