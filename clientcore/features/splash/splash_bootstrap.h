#pragma once

// SplashBootstrap: where the start-up screen sends the person, decided from what this device has stored. It
// first publishes whether a session is stored (the router's redirect and the data providers wait for that),
// then reopens a verification that was left unfinished (this wins over a stored session), else sends a
// signed-in person to the post-sign-in destination and everyone else to sign-in.
//
// It reads everything from the process's container: the preferences, the stored session, the signed-in
// flag, the profile for the post-sign-in decision (fetched within a limit, shorter for a person who finished
// the first run on this desktop) and whether native glass views exist. The screen runs it once after its
// first frame and goes where it says:
//
//   SplashBootstrap bootstrap(container);
//   SplashRoute route = co_await bootstrap.decide();
//   router.go(route.location, route.extra);
//
// The container must outlive the task.

#include <any>
#include <chrono>
#include <optional>
#include <string>

#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/auth/session_presence.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::splash {

struct SplashRoute {
  std::string location;
  std::any extra;
  // Nobody is signed in: sign-in comes in at once, without the crossfade, which would only hold up the start.
  bool atOnce = false;
};

class SplashBootstrap {
 public:
  static constexpr std::chrono::milliseconds kProfileLimit{8000};
  static constexpr std::chrono::milliseconds kReturningProfileLimit{2500};
  // Going home waits at most this long for the answer whether native glass views exist.
  static constexpr std::chrono::milliseconds kGlassProbeLimit{300};

  explicit SplashBootstrap(engine::ProviderContainer& container);

  engine::Task<SplashRoute> decide();

 private:
  std::optional<SplashRoute> pendingVerification() const;

  engine::ProviderContainer& container_;
};

}  // namespace velmora::splash
