/*
 * Turns the stored preferences and session into one SplashRoute. decide() checks its cases in a
 * fixed order and returns at the first that fits: an unfinished verification, no session, then the
 * post-sign-in destination. The first two exits need neither the start-up gate nor the profile, so
 * they are reached without waiting for either. The session flag is set ahead of every exit.
 */
#include "clientcore/features/splash/splash_bootstrap.h"

#include <memory>
#include <utility>

#include "clientcore/core/api/startup_gate.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/auth/pending_verification.h"
#include "clientcore/core/navigation/post_auth_decision.h"
#include "clientcore/core/navigation/post_auth_routing.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/widgets/glass/native_glass_availability.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/with_timeout.h"

namespace velmora::splash {

SplashBootstrap::SplashBootstrap(engine::ProviderContainer& container) : container_(container) {}

// Only reads the preferences and clears nothing, so the same stored record gives the same route on
// the next start. Type and email must both be present; a record with just one of them counts as
// none.
std::optional<SplashRoute> SplashBootstrap::pendingVerification() const {
  const std::shared_ptr<engine::platform::Preferences> stored = container_.read(preferencesProvider);
  if (!stored) return std::nullopt;
  const engine::platform::Preferences& preferences = *stored;
  const std::optional<std::string> type = preferences.getString(kPendingVerifyTypeKey);
  const std::optional<std::string> email = preferences.getString(kPendingVerifyEmailKey);
  if (!type || !email) return std::nullopt;
  // The type also picks what travels in `extra`: DeviceChallengeArgs here, a plain std::string
  // email for every other type. The receiving route must cast to exactly that type, since std::any
  // does not convert.
  if (*type == kPendingVerifyTypeDeviceChallenge) {
    DeviceChallengeArgs args;
    args.response.challengeToken = preferences.getString(kPendingVerifyChallengeTokenKey).value_or("");
    args.response.userId = preferences.getString(kPendingVerifyUserIdKey).value_or("");
    args.response.emailHint = *email;
    // No plan-limit line for a restored challenge.
    args.response.deviceLimit = 0;
    args.response.activeCount = 0;
    args.email = *email;
    return SplashRoute{routes::deviceChallenge.str(), std::move(args)};
  }
  return SplashRoute{routes::verify.str(), *email};
}

engine::Task<SplashRoute> SplashBootstrap::decide() {
  engine::ProviderContainer& container = container_;
  const std::shared_ptr<engine::platform::Preferences> preferences = container.read(preferencesProvider);
  // Held in the coroutine frame, so the tokens stay alive across the suspensions below.
  const std::shared_ptr<AuthTokens> tokens = container.read(authTokensProvider);
  const std::optional<std::string> userId = co_await tokens->getUserId();
  const std::optional<std::string> token = co_await tokens->getAccessToken();
  const std::optional<std::string> scope = tokens->getScope();

  // An empty stored token counts as signed out, just like a missing one.
  const bool signedIn = token.has_value() && !token->empty();
  // Before any navigation: the router's redirect and the providers that wait for the flag see it first.
  container.read(sessionPresenceProvider)->set(signedIn);

  if (std::optional<SplashRoute> pending = pendingVerification()) co_return std::move(*pending);
  if (!signedIn) co_return SplashRoute{routes::login.str(), {}, true};

  // What follows talks to the service: it waits until the start-up has identified the device.
  engine::Task<void> started = container.read(startupGateProvider).wait();
  co_await std::move(started);

  // Missing preferences, no user id or an unset flag all count as not returning. With the flag set
  // for this id the profile gets 2500 ms, otherwise 8000 ms.
  const bool returning = userId.has_value() && !userId->empty() && preferences &&
                         preferences->getBool(onboardingCompletedKey(*userId)) == true;
  const std::chrono::milliseconds limit = returning ? kReturningProfileLimit : kProfileLimit;
  // The captures live in the closure, not in the frame of the task it returns, so the closure must
  // outlive that task. The limit covers each call separately.
  ProfileFetch fetch = [&container, limit]() -> engine::Task<BasicProfile> {
    engine::Task<BasicProfile> profile = container.future(profileProvider);
    co_return co_await engine::withTimeout(std::move(profile), limit);
  };
  // A session stored without a scope is treated as "full".
  engine::Task<PostAuthDestination> deciding = resolvePostAuthDestination(
      std::move(fetch), scope.value_or("full"), userId, postAuthContext(container));
  const PostAuthDestination destination = co_await std::move(deciding);
  // Other destinations skip this wait; for home it adds at most 300 ms.
  if (destination == PostAuthDestination::home) {
    // The answer only shapes the tab bar; going home never waits longer for it, and a failed one counts
    // as no native glass.
    engine::Task<bool> probe =
        engine::withTimeout(container.future(widgets::liquidGlassAvailableProvider), kGlassProbeLimit);
    (void)co_await engine::settle(std::move(probe));
  }
  co_return SplashRoute{std::string(postAuthDestinationPath(destination)), {}};
}

}  // namespace velmora::splash
