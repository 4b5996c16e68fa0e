#pragma once

// SignInSteps (signInStepsProvider): the auth feature's notifier, the sign-in steps the screens share,
// without any widget: where a sign-in goes for each answer of the service, and what follows once a session
// exists (the post-sign-in checks, the profile, the start-up screen). It lives with the app, not with a
// screen: each step runs as its own work, so an answer that comes after the screen that asked went still
// lands. The service has made a session by then (and registered the device): its tokens are stored and the
// app is entered as for any sign-in. A following step the service asks for (the second factor, the
// new-device check, the e-mail verification) waits in the state, and the sign-in screen goes to it when it
// opens again (takeWaiting()). A failure whose screen went is only logged. An explicit back or cancel of a
// screen ends the steps it started (cancel()): their requests are dropped where they wait.
//
//   SignInSteps& steps = container.read(signInStepsProvider.notifier());
//   engine::Task<void> signIn = steps.signInWithPassword(asker, email, password, link);
//   engine::JobOutcome<void> outcome = co_await engine::settle(std::move(signIn));   // the refusals it
//   leaves

#include <any>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/device_challenge_exception.h"
#include "clientcore/core/auth/oauth/oauth_service.h"
#include "clientcore/core/auth/oauth_link_request.h"
#include "clientcore/core/auth/sign_in_notices.h"
#include "clientcore/features/auth/state/lockout_countdown.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::auth {

// Writes an error-level line for `component` with the failure's description (never a secret: the account
// errors carry codes only).
void logSignInFailure(std::string_view message, std::string_view component, const std::exception_ptr& error);

// What the screen that starts a step lends it: the app's router and the screen's texts, which outlive it,
// and, while the screen is shown (`alive`), its notices and the sign-in form's lockout countdown.
struct SignInAsker {
  // Which screen asked (for cancel()).
  const void* screen = nullptr;
  engine::AliveToken::Weak alive;
  engine::Router* router = nullptr;
  std::shared_ptr<const AppLocalizations> texts;
  SignInNotices* notices = nullptr;
  LockoutCountdown* lockout = nullptr;
};

// A step the service asked for after the screen that asked went: the sign-in screen goes to `location`
// with `extra`, over itself (`push`, its back returns to the sign-in) or in its place.
struct WaitingSignInStep {
  std::string location;
  std::any extra;
  bool push = false;
};

struct SignInStepsState {
  std::optional<WaitingSignInStep> waiting;
};

class SignInSteps : public engine::Notifier<SignInStepsState> {
 public:
  explicit SignInSteps(engine::Ref ref);

  struct EnterOptions {
    bool fetchProfile = true;
    std::string_view component = "Login";
    std::string_view profileFailure = "Failed to fetch/create profile";
  };

  // The e-mail sign-in and each answer's road: a session enters the app, a second-factor demand pushes
  // "/mfa-verify" (with the e-mail), a lockout starts the asker's countdown and tells the user, a new device
  // goes to "/device-challenge" and an unverified e-mail to "/verify" (both saved as the pending
  // verification). Any other failure is thrown for the screen to show. `email` is trimmed already.
  engine::Task<void> signInWithPassword(SignInAsker asker, std::string email, std::string password,
                                        std::optional<OAuthLinkRequest> link);

  // Google or Apple through the browser: nothing happens when the person cancels; a session enters the
  // app; an account link re-opens "/login" in link mode. Other failures are thrown.
  engine::Task<void> signInWithProvider(SignInAsker asker, std::string provider,
                                        std::optional<OAuthLinkRequest> link, std::string_view component);

  // The second factor's code (`backup`: a backup code) of the challenge `challengeToken`: a session enters
  // the app; the new-device check that the service may ask for next goes to "/device-challenge".
  engine::Task<void> verifySecondFactor(SignInAsker asker, std::string challengeToken, std::string code,
                                        bool backup, std::string email, std::optional<OAuthLinkRequest> link);

  // The new device's code: the pending verification ends and the session enters the app.
  engine::Task<void> verifyDevice(SignInAsker asker, std::string email, std::string code, std::string userId,
                                  std::string challengeToken, std::optional<OAuthLinkRequest> link);

  // The e-mail's code: the pending verification ends and the session enters the app; an address verified
  // meanwhile goes back to "/login" with the e-mail.
  engine::Task<void> verifyEmail(SignInAsker asker, std::string email, std::string code);

  // Ends the steps `screen` started: what they wait for is not waited for any more.
  void cancel(const void* screen);
  // The step waiting for the sign-in screen, now taken out of the state.
  std::optional<WaitingSignInStep> takeWaiting();

  AuthService& auth();
  std::string deviceCountry() const;

 private:
  // Runs `step` as the notifier's own work, one that cancel() of its screen ends. A failure is logged (as
  // `failure`, when given) and thrown to the screen while it is shown; only logged once it went.
  engine::Task<void> own(const SignInAsker& asker, engine::Task<void> step, std::string_view label,
                         std::string_view component, std::string_view failure = {});
  static engine::Task<void> guarded(SignInAsker asker, engine::Task<void> step, std::string_view component,
                                    std::string_view failure, std::shared_ptr<bool> done);

  engine::Task<void> passwordSignIn(SignInAsker asker, std::string email, std::string password,
                                    std::optional<OAuthLinkRequest> link);
  engine::Task<void> providerSignIn(SignInAsker asker, std::string provider,
                                    std::optional<OAuthLinkRequest> link, std::string_view component);
  engine::Task<void> secondFactor(SignInAsker asker, std::string challengeToken, std::string code,
                                  bool backup, std::string email, std::optional<OAuthLinkRequest> link);
  engine::Task<void> deviceCode(SignInAsker asker, std::string email, std::string code, std::string userId,
                                std::string challengeToken, std::optional<OAuthLinkRequest> link);
  engine::Task<void> emailCode(SignInAsker asker, std::string email, std::string code);

  // The post-sign-in checks with `link`; unless they navigated, the profile (a failure is logged and
  // ignored) and "/splash".
  engine::Task<void> enterApp(SignInAsker asker, AuthTokenResponse session,
                              std::optional<OAuthLinkRequest> link, EnterOptions options);
  // The new-device check the service asked for: saved as the pending verification, then
  // "/device-challenge". The refusal's own e-mail wins over `email` when it carries one.
  void toDeviceChallenge(const SignInAsker& asker, const DeviceChallengeException& challenge,
                         const std::string& email, std::optional<OAuthLinkRequest> link);
  // Goes to the next step while the asker is shown; else the step waits for the sign-in screen.
  void toStep(const SignInAsker& asker, WaitingSignInStep step);

  // The steps running or ended since the last step began, each with the owner that cancel() ends.
  struct RunningStep {
    const void* screen = nullptr;
    std::shared_ptr<bool> done;
    std::unique_ptr<engine::AliveToken> owner;
  };
  std::vector<RunningStep> running_;
};

inline const engine::NotifierProvider<SignInSteps> signInStepsProvider{"signInStepsProvider"};

}  // namespace velmora::auth
