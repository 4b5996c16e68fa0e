#pragma once

// DeviceChallengeArgs: what the new-device screen is opened with: the service's challenge, the e-mail the
// person signs in with, and an account link to finish once the device is confirmed. The sign-in screen builds
// it from a challenge answer; the start-up screen rebuilds it from a challenge that was left unfinished.

#include <optional>
#include <string>

#include "clientcore/core/auth/device_challenge_response.h"
#include "clientcore/core/auth/oauth_link_request.h"

namespace velmora {

struct DeviceChallengeArgs {
  DeviceChallengeResponse response;
  std::string email;
  std::optional<OAuthLinkRequest> link;
};

}  // namespace velmora
