#pragma once

// The decisions the sign-in screens share, without any widget: where a password sign-in goes for each answer
// of the service, and what every screen does once it holds a session (the post-sign-in checks, the profile,
// the start-up screen). A screen owns a SignInSteps for as long as it is shown and runs its tasks under its
// own lifetime, so a screen that goes mid-way stops the chain.
//
//   SignInSteps steps{{.auth = *auth, .router = router, .catalog = texts, .notices = notices,
//                      .fetchProfile = [api] { return api->getProfile(); }}};
//   co_await steps.signInWithPassword(email, password, link, lockout);   // throws the refusals it leaves

#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/device_challenge_exception.h"
#include "clientcore/core/auth/finish_sign_in_checks.h"
#include "clientcore/core/auth/oauth/oauth_service.h"
#include "clientcore/core/auth/oauth_link_request.h"
#include "clientcore/core/auth/sign_in_notices.h"
#include "clientcore/features/auth/state/lockout_countdown.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora::auth {

struct SignInEnvironment {
  AuthService& auth;
  engine::Router& router;
  const AppLocalizations& catalog;
  SignInNotices& notices;
  // The profile request after a sign-in (it also creates the profile on the first one).
  std::function<engine::Task<nlohmann::json>()> fetchProfile;
  // The browser part of Google and Apple sign-in; null: those buttons do nothing.
  std::shared_ptr<oauth::OAuthService> oauth;
  // The device's upper-case country, sent with sign-up and OAuth.
  std::function<std::string()> deviceCountry;
};

// Writes an error-level line for `component` with the failure's description (never a secret: the account
// errors carry codes only).
// The environment of the screens' steps in the signed-out container: its account service, the profile
// request of its REST client, the browser sign-in and the device's country.
SignInEnvironment signInEnvironmentOf(engine::ProviderContainer& container, engine::Router& router,
                                      const AppLocalizations& catalog, SignInNotices& notices);

void logSignInFailure(std::string_view message, std::string_view component, const std::exception_ptr& error);

class SignInSteps {
 public:
  explicit SignInSteps(SignInEnvironment environment) : env_(std::move(environment)) {}

  struct EnterOptions {
    bool fetchProfile = true;
    std::string_view component = "Login";
    std::string_view profileFailure = "Failed to fetch/create profile";
  };

  // The post-sign-in checks with `link`; unless they navigated, the profile (a failure is logged and
  // ignored) and "/splash".
  engine::Task<void> enterApp(AuthTokenResponse session, std::optional<OAuthLinkRequest> link,
                              EnterOptions options);

  // The e-mail sign-in and each answer's road: a session enters the app, a second-factor demand pushes
  // "/mfa-verify" (with the e-mail), a lockout starts `lockout` and tells the user, a new device goes to
  // "/device-challenge" and an unverified e-mail to "/verify" (both saved as the pending verification). Any
  // other failure is thrown for the screen to show. `email` is trimmed already.
  engine::Task<void> signInWithPassword(std::string email, std::string password,
                                        std::optional<OAuthLinkRequest> link, LockoutCountdown& lockout);

  // The new-device check that the service asked for (after the password or after the second factor):
  // saved as the pending verification, then "/device-challenge". `email` is the one the sign-in used; the
  // refusal's own e-mail wins when it carries one.
  void toDeviceChallenge(const DeviceChallengeException& challenge, const std::string& email,
                         std::optional<OAuthLinkRequest> link);

  // Google or Apple through the browser: nothing happens when the person cancels; a session enters the
  // app; an account link re-opens "/login" in link mode. Other failures are thrown.
  engine::Task<void> signInWithProvider(std::string provider, std::optional<OAuthLinkRequest> link,
                                        std::string_view component);

  AuthService& auth() { return env_.auth; }
  engine::Router& router() { return env_.router; }
  const AppLocalizations& catalog() const { return env_.catalog; }
  SignInNotices& notices() { return env_.notices; }
  std::string deviceCountry() const { return env_.deviceCountry ? env_.deviceCountry() : std::string(); }

 private:
  SignInEnvironment env_;
};

}  // namespace velmora::auth
