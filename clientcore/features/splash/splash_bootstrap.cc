#include "clientcore/features/splash/splash_bootstrap.h"

#include <utility>

#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/auth/pending_verification.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/with_timeout.h"

namespace velmora {

SplashBootstrap::SplashBootstrap(SplashDependencies dependencies) : deps_(std::move(dependencies)) {}

std::optional<SplashRoute> SplashBootstrap::pendingVerification() const {
  if (!deps_.preferences) return std::nullopt;
  const engine::platform::Preferences& preferences = *deps_.preferences;
  const std::optional<std::string> type = preferences.getString(kPendingVerifyTypeKey);
  const std::optional<std::string> email = preferences.getString(kPendingVerifyEmailKey);
  if (!type || !email) return std::nullopt;
  if (*type == kPendingVerifyTypeDeviceChallenge) {
    DeviceChallengeArgs args;
    args.response.challengeToken = preferences.getString(kPendingVerifyChallengeTokenKey).value_or("");
    args.response.userId = preferences.getString(kPendingVerifyUserIdKey).value_or("");
    args.response.emailHint = *email;
    // No plan-limit line for a restored challenge.
    args.response.deviceLimit = 0;
    args.response.activeCount = 0;
    args.email = *email;
    return SplashRoute{"/device-challenge", std::move(args)};
  }
  return SplashRoute{"/verify", *email};
}

engine::Task<SplashRoute> SplashBootstrap::decide() {
  if (deps_.preferences && deps_.restoreTabBarMeasurements) deps_.restoreTabBarMeasurements(*deps_.preferences);
  std::optional<std::string> userId;
  if (deps_.userId) userId = co_await deps_.userId();
  std::optional<std::string> token;
  if (deps_.accessToken) token = co_await deps_.accessToken();
  const std::optional<std::string> scope = deps_.scope ? deps_.scope() : std::nullopt;

  const bool signedIn = token.has_value() && !token->empty();
  // Before any navigation: the router's redirect and the providers that wait for the flag see it first.
  if (deps_.sessionPresence) deps_.sessionPresence->set(signedIn);

  if (std::optional<SplashRoute> pending = pendingVerification()) co_return std::move(*pending);
  if (!signedIn) co_return SplashRoute{"/login", {}};

  const bool returning = userId.has_value() && !userId->empty() && deps_.preferences &&
                         deps_.preferences->getBool("onboarding_completed_" + *userId) == true;
  PostAuthDestination destination = PostAuthDestination::home;
  if (deps_.resolveDestination) {
    destination = co_await deps_.resolveDestination(returning ? kReturningProfileLimit : kProfileLimit,
                                                    scope.value_or("full"), userId);
  }
  if (destination == PostAuthDestination::home && deps_.glassProbe) {
    // The probe only shapes the tab bar: its failure changes nothing, and going home never waits longer for
    // it.
    const auto probe = [this] { return engine::withTimeout(deps_.glassProbe(), kGlassProbeLimit); };
    (void)co_await engine::settle(probe);
  }
  co_return SplashRoute{std::string(postAuthDestinationPath(destination)), {}};
}

}  // namespace velmora
