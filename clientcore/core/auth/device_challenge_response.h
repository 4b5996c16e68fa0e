#pragma once

// DeviceChallengeResponse: what the service sends when a sign-in comes from a device it does not know yet:
// the challenge to answer with the e-mailed code, whose account it is, a hint of the address the code went
// to, and the plan's device limit with the number of devices signed in. Carried by DeviceChallengeException
// to the new-device screen, and rebuilt from the pending-verification keys after a restart.

#include <cstdint>
#include <string>

#include "engine/json/json_reader.h"

namespace velmora {

struct DeviceChallengeResponse {
  std::string challengeToken;
  std::string userId;
  std::string emailHint = "***";
  std::int64_t deviceLimit = 1;
  std::int64_t activeCount = 0;

  // Throws JsonDecodeError without a "user_id" text or for a value of another type.
  static DeviceChallengeResponse fromJson(const engine::JsonReader& in) {
    (void)in.optional<std::string>("challenge_type");
    return {in.optionalOr<std::string>("challenge_token", ""), in.required<std::string>("user_id"),
            in.optionalOr<std::string>("email_hint", "***"), in.optionalOr<std::int64_t>("device_limit", 1),
            in.optionalOr<std::int64_t>("active_count", 0)};
  }

  bool operator==(const DeviceChallengeResponse&) const = default;
};

}  // namespace velmora
