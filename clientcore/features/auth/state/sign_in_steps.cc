#include "clientcore/features/auth/state/sign_in_steps.h"

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/auth/device_challenge_exception.h"
#include "clientcore/core/auth/mfa_required_exception.h"
#include "clientcore/core/auth/oauth/oauth_service_provider.h"
#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/utils/platform_utils.h"
#include "clientcore/core/utils/text_trim.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::auth {

SignInEnvironment signInEnvironmentOf(engine::ProviderContainer& container, engine::Router& router,
                                      const AppLocalizations& catalog, SignInNotices& notices) {
  std::shared_ptr<AuthService> auth = container.read(authServiceProvider);
  std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  return SignInEnvironment{
      .auth = *auth,
      .router = router,
      .catalog = catalog,
      .notices = notices,
      .fetchProfile = [api] { return api->getProfile(); },
      .oauth = container.read(oauth::oauthServiceProvider),
      .deviceCountry = [] { return PlatformUtils::deviceCountry(); },
  };
}

void logSignInFailure(std::string_view message, std::string_view component, const std::exception_ptr& error) {
  devError(message, {.name = std::string(component), .error = engine::describeException(error)});
}

engine::Task<void> SignInSteps::enterApp(AuthTokenResponse session, std::optional<OAuthLinkRequest> link,
                                         EnterOptions options) {
  SignInChecksContext checks{env_.catalog, env_.notices};
  const bool sentElsewhere =
      co_await finishSignInChecks(checks, env_.auth, std::move(link), std::move(session));
  if (sentElsewhere) co_return;
  if (options.fetchProfile && env_.fetchProfile) {
    // A failed profile request does not stop the sign-in: it is logged and the start-up screen follows.
    const engine::JobOutcome<nlohmann::json> profile = co_await engine::settle(env_.fetchProfile());
    if (profile.failed()) logSignInFailure(options.profileFailure, options.component, profile.error());
  }
  env_.router.go(routes::splash);
}

engine::Task<void> SignInSteps::signInWithPassword(std::string email, std::string password,
                                                   std::optional<OAuthLinkRequest> link,
                                                   LockoutCountdown& lockout) {
  std::optional<AuthTokenResponse> session;
  try {
    session = co_await env_.auth.signIn(email, std::move(password));
  } catch (const MFARequiredException& mfa) {
    RouteExtraMap extra{{"challenge_token", mfa.response().challengeToken},
                        {"has_passkey", mfa.response().hasPasskey},
                        {"email", email}};
    if (link) extra.emplace("link", *link);
    env_.router.push(routes::mfaVerify, std::move(extra));
    co_return;
  } catch (const AccountLockedException& locked) {
    lockout.start(locked.retryAfterSeconds());
    env_.notices.showError(env_.catalog.authErrorAccountLocked());
    co_return;
  } catch (const DeviceChallengeException& challenge) {
    toDeviceChallenge(challenge, email, link);
    co_return;
  } catch (const AuthException& refused) {
    if (refused.code() != "email_not_verified") throw;
    env_.auth.savePendingVerification(email);
    env_.router.go(routes::verify, email);
    co_return;
  }
  EnterOptions options{};
  co_await enterApp(std::move(*session), std::move(link), options);
}

void SignInSteps::toDeviceChallenge(const DeviceChallengeException& challenge, const std::string& email,
                                    std::optional<OAuthLinkRequest> link) {
  const std::string challengeEmail =
      challenge.email() && !challenge.email()->empty() ? *challenge.email() : email;
  env_.auth.savePendingDeviceChallenge(challengeEmail, challenge.response().userId,
                                       challenge.response().challengeToken);
  env_.router.go(routes::deviceChallenge,
                 DeviceChallengeArgs{challenge.response(), challengeEmail, std::move(link)});
}

engine::Task<void> SignInSteps::signInWithProvider(std::string provider, std::optional<OAuthLinkRequest> link,
                                                   std::string_view component) {
  if (!env_.oauth) co_return;
  std::optional<AuthTokenResponse> session;
  try {
    const std::string country = env_.deviceCountry ? env_.deviceCountry() : std::string();
    if (provider == "google") {
      std::optional<oauth::GoogleCredentials> google = co_await env_.oauth->getGoogleCredentials();
      if (!google || !google->hasAny()) co_return;
      AuthService::OAuthSignInOptions options{.accessToken = google->accessToken};
      session = co_await env_.auth.oauthSignIn("google", country, google->idToken.value_or(""), options);
    } else {
      std::optional<oauth::AppleCredentials> apple = co_await env_.oauth->getAppleCredentials();
      if (!apple) co_return;
      AuthService::OAuthSignInOptions options{.name = apple->name, .nonce = apple->rawNonce};
      session = co_await env_.auth.oauthSignIn("apple", country, apple->idToken, options);
    }
  } catch (const OAuthLinkRequest& request) {
    env_.router.go(routes::login, request);
    co_return;
  }
  EnterOptions options{.component = component,
                       .profileFailure = "Failed to fetch/create profile after OAuth"};
  co_await enterApp(std::move(*session), std::move(link), options);
}

}  // namespace velmora::auth
