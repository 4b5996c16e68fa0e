#pragma once

// GoogleDesktopAuth: Google sign-in from the desktop, as an OAuth 2.0 authorization-code flow with PKCE
// (S256) and a loopback redirect. signIn() binds a BrowserLoopbackServer, opens Google's authorization page
// in the browser, waits for the redirect, closes the server, and exchanges the code at Google's token
// endpoint for the tokens that the service's OAuth sign-in takes. OAuthService owns the one instance; each
// signIn() call is one attempt with its own server, verifier and state.
//
// The client id and secret come from the build's settings (Env); a build without a client id cannot sign in
// with Google and says so with OAuthNotConfiguredError. The client secret, the code and the verifier are
// never logged. The endpoints' origins are settings too, so that tests point them at a local service.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/auth/oauth/google_credentials.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"

namespace velmora::oauth {

struct GoogleDesktopAuthSettings {
  std::string clientId;
  std::string clientSecret;
  // The authorization page is this origin followed by "/o/oauth2/v2/auth"; it must be https.
  std::string authorizationOrigin = "https://accounts.google.com";
  // The token endpoint is this origin followed by "/token"; https, or http on the loopback address.
  std::string tokenOrigin = "https://oauth2.googleapis.com";

  // The client id and secret of this build.
  static GoogleDesktopAuthSettings fromEnv();
};

class GoogleDesktopAuth : public engine::TaskOwner {
 public:
  static constexpr std::chrono::seconds kConnectTimeout{15};
  static constexpr std::chrono::seconds kExchangeTimeout{30};

  explicit GoogleDesktopAuth(std::shared_ptr<engine::platform::UrlLauncher> launcher,
                             GoogleDesktopAuthSettings settings = GoogleDesktopAuthSettings::fromEnv());

  // Google's tokens, or nullopt when the user cancelled (Google redirected with an error, or without a
  // code). Throws OAuthNotConfiguredError without a client id, OAuthError when the browser cannot be opened
  // or Google refuses the exchange, TimeoutError when no redirect came within 180 s or the exchange took
  // longer than 30 s, and HttpError when the token endpoint cannot be reached.
  engine::Task<std::optional<GoogleCredentials>> signIn();

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

 private:
  engine::Task<GoogleCredentials> exchangeCode(std::string code, std::string verifier,
                                               std::string redirectUri);

  std::shared_ptr<engine::platform::UrlLauncher> launcher_;
  GoogleDesktopAuthSettings settings_;
  engine::AliveToken alive_;
};

}  // namespace velmora::oauth
