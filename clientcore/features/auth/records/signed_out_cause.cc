/*
 * Sorts the logged reason of an ended session into a cause: two reasons must match whole, two by
 * prefix, so "refresh_rejected_401" gives refreshRefused. Others give nullopt.
 */
#include "clientcore/features/auth/records/signed_out_cause.h"

namespace velmora::auth {

std::optional<SignedOutCause> signedOutCauseOf(std::string_view reason) {
  if (reason == "token_version_mismatch") return SignedOutCause::tokenVersionChanged;
  if (reason.starts_with("refresh_rejected_")) return SignedOutCause::refreshRefused;
  if (reason.starts_with("sse_token_revoked:")) return SignedOutCause::tokenRevoked;
  if (reason == "email_changed") return SignedOutCause::emailChanged;
  return std::nullopt;
}

}  // namespace velmora::auth
