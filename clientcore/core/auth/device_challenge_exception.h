#pragma once

// DeviceChallengeException: the service does not know this device yet and e-mailed a code; the new-device
// screen answers the challenge it carries. `email` is the address the user typed (password sign-in only).

#include <optional>
#include <stdexcept>
#include <string>

#include "clientcore/core/auth/device_challenge_response.h"

namespace velmora {

class DeviceChallengeException : public std::runtime_error {
 public:
  DeviceChallengeException(DeviceChallengeResponse response, std::optional<std::string> email)
      : std::runtime_error("DeviceChallengeException: device challenge required"),
        response_(std::move(response)),
        email_(std::move(email)) {}
  const DeviceChallengeResponse& response() const { return response_; }
  const std::optional<std::string>& email() const { return email_; }

 private:
  DeviceChallengeResponse response_;
  std::optional<std::string> email_;
};

}  // namespace velmora
