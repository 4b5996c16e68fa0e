#pragma once

// AppleDesktopAuth: Apple sign-in from the desktop. Apple answers with a form post, which a loopback server
// cannot receive from a web page, so Apple posts to the service's relay, and the relay forwards the answer
// to this machine's loopback server as a redirect; the port travels inside the state ("dt.<port>.<random>").
// signIn() binds a BrowserLoopbackServer, opens Apple's authorization page in the browser, waits for the
// relayed redirect, closes the server and yields Apple's id token with the raw nonce whose SHA-256 the
// request carried. OAuthService owns the one instance; each signIn() call is one attempt.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/oauth/apple_credentials.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"

namespace velmora::oauth {

struct AppleDesktopAuthSettings {
  // The service's Apple services identifier.
  std::string clientId;
  // The service's REST base ("https://<api host>/api/v1", or the bare origin: Env::serviceApiBaseUrl); Apple
  // posts to its "/auth/apple/callback/desktop".
  std::string apiBaseUrl;
  // The authorization page is this origin followed by "/auth/authorize"; it must be https.
  std::string authorizationOrigin = "https://appleid.apple.com";

  static AppleDesktopAuthSettings fromEnv();
};

class AppleDesktopAuth : public engine::TaskOwner {
 public:
  explicit AppleDesktopAuth(std::shared_ptr<engine::platform::UrlLauncher> launcher,
                            AppleDesktopAuthSettings settings = AppleDesktopAuthSettings::fromEnv());

  // Apple's id token, the user's name when Apple sent one, and the raw nonce; nullopt when the user
  // cancelled (an error, or no id token). Throws OAuthNotConfiguredError without a client id, OAuthError when
  // the browser cannot be opened, TimeoutError when no redirect came within 180 s.
  engine::Task<std::optional<AppleCredentials>> signIn();

  // The name in the relayed `user` parameter: the texts `firstName` and `lastName` of its `name` object that
  // are not empty, joined with one space; nullopt for no name, an empty one or a parameter that is not JSON.
  static std::optional<std::string> nameFromUserParameter(std::string_view user);

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

 private:
  std::shared_ptr<engine::platform::UrlLauncher> launcher_;
  AppleDesktopAuthSettings settings_;
  engine::AliveToken alive_;
};

}  // namespace velmora::oauth
