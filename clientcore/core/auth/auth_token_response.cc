/*
 * Decodes the service's session answer, filling absent keys with defaults; only "user_id" is
 * required. For example, {"user_id": "u1"} gives empty tokens, scope "full", device limit 1 and
 * token version 0.
 */
#include "clientcore/core/auth/auth_token_response.h"

namespace velmora {

AuthTokenResponse AuthTokenResponse::fromJson(const engine::JsonReader& in) {
  (void)in.optional<std::int64_t>("expires_in");
  (void)in.optional<std::string>("token_type");
  AuthTokenResponse response;
  response.accessToken = in.optionalOr<std::string>("access_token", "");
  response.refreshToken = in.optionalOr<std::string>("refresh_token", "");
  response.userId = in.required<std::string>("user_id");
  response.scope = in.optionalOr<std::string>("scope", kFullScope);
  response.deviceLimit = in.optionalOr<std::int64_t>("device_limit", 1);
  response.tokenVersion = in.optionalOr<std::int64_t>("token_version", 0);
  // Stays optional, since hasPendingDeletion reads absent and empty alike.
  response.deletionScheduledFor = in.optional<std::string>("deletion_scheduled_for");
  return response;
}

}  // namespace velmora
