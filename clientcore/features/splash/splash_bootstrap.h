#pragma once

// SplashBootstrap: where the start-up screen sends the person, decided from what this device has stored. It
// first publishes whether a session is stored (the router's redirect and the data providers wait for that),
// then reopens a verification that was left unfinished (this wins over a stored session), else sends a
// signed-in person to the post-sign-in destination and everyone else to sign-in.
//
// Before all that it restores the tab bar's stored measurements. The post-sign-in decision, the glass probe
// and that restore come in as functions, so that the rule runs in tests without the network or the toolkit;
// the screen runs it once after its first frame and goes where it says.
//
//   SplashBootstrap bootstrap(deps);
//   SplashRoute route = co_await bootstrap.decide();
//   router.go(route.location, route.extra);

#include <any>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/auth/session_presence.h"
#include "engine/async/task.h"
#include "engine/platform/preferences.h"

namespace velmora {

struct SplashRoute {
  std::string location;
  std::any extra;
};

struct SplashDependencies {
  std::shared_ptr<engine::platform::Preferences> preferences;
  // Seeds the tab bar's stored measurements from the preferences, before anything routes.
  std::function<void(const engine::platform::Preferences&)> restoreTabBarMeasurements;
  std::shared_ptr<SessionPresence> sessionPresence;
  // The stored session: user id, access token, scope.
  std::function<engine::Task<std::optional<std::string>>()> userId;
  std::function<engine::Task<std::optional<std::string>>()> accessToken;
  std::function<std::optional<std::string>()> scope;
  // The post-sign-in decision for a stored session, with the profile fetch limited to `profileLimit`.
  std::function<engine::Task<PostAuthDestination>(std::chrono::milliseconds profileLimit, std::string scope,
                                                  std::optional<std::string> userId)>
      resolveDestination;
  // Whether native glass views exist; waited for at most kGlassProbeLimit before going home.
  std::function<engine::Task<bool>()> glassProbe;
};

class SplashBootstrap {
 public:
  static constexpr std::chrono::milliseconds kProfileLimit{8000};
  static constexpr std::chrono::milliseconds kReturningProfileLimit{2500};
  static constexpr std::chrono::milliseconds kGlassProbeLimit{300};

  explicit SplashBootstrap(SplashDependencies dependencies);

  engine::Task<SplashRoute> decide();

 private:
  std::optional<SplashRoute> pendingVerification() const;

  SplashDependencies deps_;
};

}  // namespace velmora
