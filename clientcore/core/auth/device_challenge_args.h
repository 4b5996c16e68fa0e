#pragma once

// DeviceChallengeArgs: the route extra of the new-device screen: the service's challenge, the e-mail the user
// signs in with, and the account link to finish once the device is confirmed, if any. The sign-in screen
// builds it from a DeviceChallengeException; the start-up screen rebuilds it from a pending challenge.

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
