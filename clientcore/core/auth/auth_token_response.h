#pragma once

// AuthTokenResponse: a session as the service hands it out (sign-in, e-mail verification, second factor,
// new-device confirmation, OAuth sign-in and refresh). A value record; the account service stores it in the
// session store and returns it to the screens.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/json/json_reader.h"

namespace velmora {

struct AuthTokenResponse {
  static constexpr const char* kFullScope = "full";
  static constexpr const char* kDeviceManagementScope = "device_mgmt_only";

  std::string accessToken;
  std::string refreshToken;
  std::string userId;
  std::string scope = kFullScope;
  std::int64_t deviceLimit = 1;
  std::int64_t tokenVersion = 0;
  std::optional<std::string> deletionScheduledFor;

  // True when the account is scheduled for deletion.
  bool hasPendingDeletion() const { return deletionScheduledFor && !deletionScheduledFor->empty(); }

  // Throws JsonDecodeError for a body that is not an object, a missing "user_id", or a value of another type
  // under any known key ("expires_in" and "token_type" are checked and dropped).
  static AuthTokenResponse fromJson(const engine::JsonReader& in);

  bool operator==(const AuthTokenResponse&) const = default;
};

}  // namespace velmora
