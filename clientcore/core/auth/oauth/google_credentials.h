#pragma once

#include <optional>
#include <string>

namespace velmora::oauth {

// What a Google sign-in in the browser gives the client to hand to the service: the tokens of Google's token
// endpoint. Both are secrets and never logged.
struct GoogleCredentials {
  std::optional<std::string> idToken;
  std::optional<std::string> accessToken;

  bool hasAny() const { return (idToken && !idToken->empty()) || (accessToken && !accessToken->empty()); }
};

}  // namespace velmora::oauth
