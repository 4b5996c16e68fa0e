#pragma once

// The failures of the desktop OAuth flows that the sign-in screens show or map. Their texts are fixed English
// sentences of this client and never carry a token, a code, a verifier or bytes the browser or a provider
// sent. A cancelled sign-in (the user denied access, closed the tab, or did not come back in time) is not a
// failure: the flows yield no credentials instead.

#include <stdexcept>
#include <string>

namespace velmora::oauth {

// The attempt failed: the browser could not be opened, the token exchange was refused, or the provider's
// answer was unusable.
class OAuthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// This build carries no client id for the provider, so its sign-in cannot start. The caller shows that
// sign-in with the provider is not configured in this build; `provider()` is "google" or "apple".
class OAuthNotConfiguredError : public OAuthError {
 public:
  explicit OAuthNotConfiguredError(std::string provider)
      : OAuthError(provider == "google" ? "Sign-in with Google is not configured in this build"
                                        : "Sign-in with Apple is not configured in this build"),
        provider_(std::move(provider)) {}
  const std::string& provider() const { return provider_; }

 private:
  std::string provider_;
};

}  // namespace velmora::oauth
