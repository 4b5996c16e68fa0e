#pragma once

// The OAuth service in the provider container. oauthServiceProvider holds the one OAuthService of the
// process; what it is built from comes from oauthDependenciesProvider, which the start-up overrides with the
// platform's URL launcher (its default has none, so a sign-in fails to open the browser and says so) and
// tests override with their own launcher and endpoints.
//
//   std::shared_ptr<oauth::OAuthService> oauth = ref.watch(oauth::oauthServiceProvider);
//   std::optional<oauth::GoogleCredentials> google = co_await oauth->getGoogleCredentials();

#include <memory>

#include "clientcore/core/auth/oauth/oauth_service.h"
#include "engine/state/provider.h"

namespace velmora::oauth {

struct OAuthDependencies {
  std::shared_ptr<engine::platform::UrlLauncher> urlLauncher;  // may be null: no browser can be opened
  GoogleDesktopAuthSettings google = GoogleDesktopAuthSettings::fromEnv();
  AppleDesktopAuthSettings apple = AppleDesktopAuthSettings::fromEnv();
};

inline const engine::Provider<std::shared_ptr<const OAuthDependencies>> oauthDependenciesProvider{
    "oauthDependenciesProvider", [](engine::Ref&) { return std::make_shared<const OAuthDependencies>(); }};

inline const engine::Provider<std::shared_ptr<OAuthService>> oauthServiceProvider{
    "oauthServiceProvider", [](engine::Ref& ref) {
      const std::shared_ptr<const OAuthDependencies> dependencies = ref.watch(oauthDependenciesProvider);
      return std::make_shared<OAuthService>(dependencies->urlLauncher, dependencies->google,
                                            dependencies->apple);
    }};

}  // namespace velmora::oauth
