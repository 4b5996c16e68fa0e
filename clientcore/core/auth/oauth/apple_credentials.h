#pragma once

#include <optional>
#include <string>

namespace velmora::oauth {

// What an Apple sign-in in the browser gives the client to hand to the service: Apple's id token, the user's
// name when Apple sent it (only at the first sign-in of an account), and the raw nonce whose SHA-256 the
// authorization request carried, so that the service can check the token was made for this attempt.
struct AppleCredentials {
  std::string idToken;
  std::optional<std::string> name;
  std::string rawNonce;
};

}  // namespace velmora::oauth
