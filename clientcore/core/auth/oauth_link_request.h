#pragma once

// OAuthLinkRequest: a Google or Apple sign-in whose e-mail already belongs to an account that must first be
// signed in another way. The account service throws it from oauthSignIn; the screens carry it as a route
// extra (through the second factor, the new-device check or the device limit screen) until a full session
// exists, where finishSignInChecks completes the link. The link token can be taken once, so a link is
// completed at most once; copies share the token.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace velmora {

class OAuthLinkRequest : public std::runtime_error {
 public:
  OAuthLinkRequest(std::string provider, std::string email, std::string userId, std::string linkToken)
      : std::runtime_error("OAuthLinkRequest: account link required (provider: " + provider + ")"),
        provider_(std::move(provider)),
        email_(std::move(email)),
        userId_(std::move(userId)),
        linkToken_(std::make_shared<std::optional<std::string>>(std::move(linkToken))) {}

  // "google" or "apple".
  const std::string& provider() const { return provider_; }
  const std::string& email() const { return email_; }
  const std::string& userId() const { return userId_; }

  // The link token, once; nullopt afterwards (for every copy).
  std::optional<std::string> takeToken() const {
    std::optional<std::string> token;
    token.swap(*linkToken_);
    return token;
  }
  bool hasToken() const { return linkToken_->has_value(); }

 private:
  std::string provider_;
  std::string email_;
  std::string userId_;
  std::shared_ptr<std::optional<std::string>> linkToken_;
};

}  // namespace velmora
