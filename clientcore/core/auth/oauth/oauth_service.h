#pragma once

// OAuthService: the browser part of Google and Apple sign-in for the account service. It runs one provider
// flow per call and hands back the provider's credentials, which the account service then sends to the
// service. A sign-in that the user abandons (no redirect within 180 s, a closed tab) or whose code exchange
// does not finish in 30 s counts as a cancel: it is logged and yields nullopt, like a denied consent. Every
// other failure (not configured, the browser cannot be opened, the exchange is refused) reaches the caller.
//
// One per process through oauthServiceProvider; it owns both flows, and a sign-in still running when it goes
// is torn down (the awaiting caller fails with CancelledError).

#include <memory>
#include <optional>

#include "clientcore/core/auth/oauth/apple_desktop_auth.h"
#include "clientcore/core/auth/oauth/google_desktop_auth.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/platform/url_launcher.h"

namespace velmora::oauth {

class OAuthService : public engine::TaskOwner {
 public:
  explicit OAuthService(std::shared_ptr<engine::platform::UrlLauncher> launcher,
                        GoogleDesktopAuthSettings google = GoogleDesktopAuthSettings::fromEnv(),
                        AppleDesktopAuthSettings apple = AppleDesktopAuthSettings::fromEnv());

  engine::Task<std::optional<GoogleCredentials>> getGoogleCredentials();
  engine::Task<std::optional<AppleCredentials>> getAppleCredentials();

  std::weak_ptr<engine::detail::OwnerState> taskLifetime() const override { return alive_.lifetime(); }

 private:
  GoogleDesktopAuth google_;
  AppleDesktopAuth apple_;
  engine::AliveToken alive_;
};

}  // namespace velmora::oauth
