/*
 * Carries a sign-in from the first credentials into the app and can outlive the screen that asked.
 * The signIn and verify methods build a coroutine and pass it to own(), which files it under the
 * asking screen and wraps it in guarded(). A session goes on through enterApp(), and a demand for
 * further proof through toStep(). An unhandled failure is rethrown to the asker while it is alive.
 * If the asker has gone, toStep() keeps the next screen in the notifier's state until
 * takeWaiting() fetches it.
 */
#include "clientcore/features/auth/state/sign_in_steps.h"

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/auth/finish_sign_in_checks.h"
#include "clientcore/core/auth/mfa_required_exception.h"
#include "clientcore/core/auth/oauth/oauth_service_provider.h"
#include "clientcore/core/errors/account_locked_exception.h"
#include "clientcore/core/errors/auth_exception.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/utils/platform_utils.h"
#include "engine/async/errors.h"
#include "engine/async/run_owned.h"
#include "engine/async/settle.h"

namespace velmora::auth {

namespace {

// The asker's notices while it is shown; once it went, a notice is only logged.
class AskerNotices : public SignInNotices {
 public:
  // The asker is held by reference and must outlive this object; enterApp() keeps both in its
  // coroutine frame, where the parameter is destroyed after the local.
  explicit AskerNotices(const SignInAsker& asker) : asker_(asker) {}

  void showError(const std::string& message) override {
    if (shown()) {
      asker_.notices->showError(message);
    } else {
      devWarn("A sign-in notice after its screen went: " + message, "Login");
    }
  }
  // Unlike an error, a success leaves no log line once the screen has gone; it is dropped.
  void showSuccess(const std::string& message) override {
    if (shown()) asker_.notices->showSuccess(message);
  }

 private:
  // Evaluated for each notice, as the screen can go while the checks still run. An asker without
  // notices counts as not shown, so its errors go to the log.
  bool shown() const { return asker_.notices && asker_.alive; }
  const SignInAsker& asker_;
};

}  // namespace

void logSignInFailure(std::string_view message, std::string_view component, const std::exception_ptr& error) {
  devError(message, {.name = std::string(component), .error = engine::describeException(error)});
}

SignInSteps::SignInSteps(engine::Ref ref) : Notifier(std::move(ref), SignInStepsState{}) {}

// Read when used: the notifier lives with the app, and the REST client is replaced when its settings change.
AuthService& SignInSteps::auth() { return *ref().read(authServiceProvider); }

std::string SignInSteps::deviceCountry() const { return PlatformUtils::deviceCountry(); }

// The pointer is only a key here and is not dereferenced. All steps filed under it end, and an
// unknown one changes nothing.
void SignInSteps::cancel(const void* screen) {
  // Ending an owner tears its step down where it waits, so no answer of it is read.
  std::erase_if(running_, [screen](const RunningStep& step) { return step.screen == screen; });
}

std::optional<WaitingSignInStep> SignInSteps::takeWaiting() {
  // Copied before the state is cleared, so the step is handed out once and a second call gives
  // nullopt.
  std::optional<WaitingSignInStep> waiting = state().waiting;
  if (waiting) setState(SignInStepsState{});
  return waiting;
}

engine::Task<void> SignInSteps::own(const SignInAsker& asker, engine::Task<void> step, std::string_view label,
                                    std::string_view component, std::string_view failure) {
  // A new step replaces the one that waited; those that ended let their owners go here, outside their own
  // run.
  if (state().waiting) setState(SignInStepsState{});
  std::erase_if(running_, [](const RunningStep& running) { return *running.done; });
  // Shared because cancel() can erase the entry before the coroutine's frame is gone, and that
  // frame still writes the flag when it ends.
  auto done = std::make_shared<bool>(false);
  // The entry must exist before the work is started below, which is tied to the token of this last
  // entry. Erasing the entry is what lets cancel() end the work.
  running_.push_back(RunningStep{asker.screen, done, std::make_unique<engine::AliveToken>()});
  engine::Task<void> guarding = guarded(asker, std::move(step), component, failure, std::move(done));
  return runOwnWork(engine::runOwned(*running_.back().owner, std::move(guarding), label), label);
}

// The asker and the step are taken by value because this coroutine outlives the call to own().
// component and failure are views held across the await, so they must point at text that lasts as
// long as the step, such as a string literal.
engine::Task<void> SignInSteps::guarded(SignInAsker asker, engine::Task<void> step,
                                        std::string_view component, std::string_view failure,
                                        std::shared_ptr<bool> done) {
  // The destructor sets the flag on a return, on a rethrow and when a waiting frame is torn down,
  // so no way out can leave a finished entry that own() would keep.
  struct Ended {
    std::shared_ptr<bool> done;
    ~Ended() { *done = true; }
  } ended{std::move(done)};
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(step));
  if (!outcome.failed()) co_return;
  // A step with a failure text is logged in either case, as with verifyDevice(). One with an empty
  // text is logged only when the asker has gone, since otherwise the exception still reaches it.
  if (!failure.empty() || !asker.alive)
    logSignInFailure(failure.empty() ? "Sign-in step failed after its screen went" : failure, component,
                     outcome.error());
  // With the asker gone, nobody is left to show the error: the step then ends normally, with the
  // log line as its only trace.
  if (asker.alive) std::rethrow_exception(outcome.error());
}

engine::Task<void> SignInSteps::signInWithPassword(SignInAsker asker, std::string email, std::string password,
                                                   std::optional<OAuthLinkRequest> link) {
  // The step gets its own copy of the asker, so the original is still there for own() to file the
  // step by.
  engine::Task<void> step = passwordSignIn(asker, std::move(email), std::move(password), std::move(link));
  return own(asker, std::move(step), "sign in", "Login");
}

engine::Task<void> SignInSteps::signInWithProvider(SignInAsker asker, std::string provider,
                                                   std::optional<OAuthLinkRequest> link,
                                                   std::string_view component) {
  engine::Task<void> step = providerSignIn(asker, std::move(provider), std::move(link), component);
  return own(asker, std::move(step), "provider sign in", component);
}

engine::Task<void> SignInSteps::verifySecondFactor(SignInAsker asker, std::string challengeToken,
                                                   std::string code, bool backup, std::string email,
                                                   std::optional<OAuthLinkRequest> link) {
  engine::Task<void> step = secondFactor(asker, std::move(challengeToken), std::move(code), backup,
                                         std::move(email), std::move(link));
  return own(asker, std::move(step), "second factor", "MFA");
}

engine::Task<void> SignInSteps::verifyDevice(SignInAsker asker, std::string email, std::string code,
                                             std::string userId, std::string challengeToken,
                                             std::optional<OAuthLinkRequest> link) {
  engine::Task<void> step = deviceCode(asker, std::move(email), std::move(code), std::move(userId),
                                       std::move(challengeToken), std::move(link));
  return own(asker, std::move(step), "device challenge", "DeviceChallenge",
             "Failed to verify device challenge");
}

engine::Task<void> SignInSteps::verifyEmail(SignInAsker asker, std::string email, std::string code) {
  engine::Task<void> step = emailCode(asker, std::move(email), std::move(code));
  return own(asker, std::move(step), "verify e-mail", "Verification");
}

engine::Task<void> SignInSteps::enterApp(SignInAsker asker, AuthTokenResponse session,
                                         std::optional<OAuthLinkRequest> link, EnterOptions options) {
  // A session ends whatever step still waited for the sign-in screen.
  if (state().waiting) setState(SignInStepsState{});
  AskerNotices notices(asker);
  SignInChecksContext checks{*asker.texts, notices};
  // The checks come before the profile and the route, because they may send the user elsewhere; in
  // that case neither of the two happens.
  engine::Task<bool> checking = finishSignInChecks(checks, auth(), std::move(link), std::move(session));
  const bool sentElsewhere = co_await std::move(checking);
  if (sentElsewhere) co_return;
  if (options.fetchProfile) {
    // A failed profile request does not stop the sign-in: it is logged and the start-up screen follows.
    const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
    const engine::JobOutcome<nlohmann::json> profile = co_await engine::settle(api->getProfile());
    if (profile.failed()) logSignInFailure(options.profileFailure, options.component, profile.error());
  }
  // asker.alive is not consulted, so a session that arrives after the screen went still leads to
  // the start-up screen.
  asker.router->go(routes::splash);
}

// Plain function, not a coroutine, so the exception handlers below can call it: C++ allows no
// co_await inside a handler. A push leaves the asking screen beneath the new one, while go
// replaces the route.
void SignInSteps::toStep(const SignInAsker& asker, WaitingSignInStep step) {
  if (!asker.alive) {
    setState(SignInStepsState{.waiting = std::move(step)});
  } else if (step.push) {
    asker.router->push(step.location, std::move(step.extra));
  } else {
    asker.router->go(step.location, std::move(step.extra));
  }
}

engine::Task<void> SignInSteps::passwordSignIn(SignInAsker asker, std::string email, std::string password,
                                               std::optional<OAuthLinkRequest> link) {
  // Lives outside the try so that enterApp() can run after it. Exceptions from enterApp() then
  // bypass the handlers, which are meant for the answer to signIn() alone.
  std::optional<AuthTokenResponse> session;
  try {
    // The e-mail is copied, not moved, because three of the handlers below still need it.
    engine::Task<AuthTokenResponse> asking = auth().signIn(email, std::move(password));
    session = co_await std::move(asking);
  } catch (const MFARequiredException& mfa) {
    RouteExtraMap extra{{"challenge_token", mfa.response().challengeToken},
                        {"has_passkey", mfa.response().hasPasskey},
                        {"email", email}};
    // The key is left out when there is no link, so a reader of the map must allow for its
    // absence.
    if (link) extra.emplace("link", *link);
    toStep(asker,
           WaitingSignInStep{
               .location = std::string(routes::mfaVerify.str()), .extra = std::move(extra), .push = true});
    co_return;
  } catch (const AccountLockedException& locked) {
    if (!asker.alive) {
      devWarn("The account was locked after the sign-in screen went", "Login");
      co_return;
    }
    // Both pointers are optional, so an asker without a countdown can still show the message. The
    // lockout counts as handled here and is not rethrown.
    if (asker.lockout) asker.lockout->start(locked.retryAfterSeconds());
    if (asker.notices) asker.notices->showError(asker.texts->authErrorAccountLocked());
    co_return;
  } catch (const DeviceChallengeException& challenge) {
    toDeviceChallenge(asker, challenge, email, link);
    co_return;
  } catch (const AuthException& refused) {
    // Any other refusal is rethrown as it is and travels through guarded() to the asker. For an
    // unverified address, the e-mail is stored before the route changes, so it is on record even
    // if the next screen has to wait.
    if (refused.code() != "email_not_verified") throw;
    auth().savePendingVerification(email);
    toStep(asker, WaitingSignInStep{.location = std::string(routes::verify.str()), .extra = email});
    co_return;
  }
  engine::Task<void> entering = enterApp(asker, std::move(*session), std::move(link), EnterOptions{});
  co_await std::move(entering);
}

void SignInSteps::toDeviceChallenge(const SignInAsker& asker, const DeviceChallengeException& challenge,
                                    const std::string& email, std::optional<OAuthLinkRequest> link) {
  // An e-mail named by the challenge wins; if it is missing or empty, the one used for the sign-in
  // is taken. The stored record and the route extra get the same address, but the link travels in
  // the extra only.
  const std::string challengeEmail =
      challenge.email() && !challenge.email()->empty() ? *challenge.email() : email;
  auth().savePendingDeviceChallenge(challengeEmail, challenge.response().userId,
                                    challenge.response().challengeToken);
  toStep(asker, WaitingSignInStep{
                    .location = std::string(routes::deviceChallenge.str()),
                    .extra = DeviceChallengeArgs{challenge.response(), challengeEmail, std::move(link)}});
}

engine::Task<void> SignInSteps::providerSignIn(SignInAsker asker, std::string provider,
                                               std::optional<OAuthLinkRequest> link,
                                               std::string_view component) {
  const std::shared_ptr<oauth::OAuthService> browser = ref().read(oauth::oauthServiceProvider);
  // Without a browser service the step ends quietly, with no error for the asker.
  if (!browser) co_return;
  std::optional<AuthTokenResponse> session;
  try {
    const std::string country = deviceCountry();
    // "google" is the only name tested; every other provider string takes the Apple branch.
    if (provider == "google") {
      std::optional<oauth::GoogleCredentials> google = co_await browser->getGoogleCredentials();
      // Missing credentials end the step without an error or a route change, so the user stays
      // where they are. The same holds for Apple below.
      if (!google || !google->hasAny()) co_return;
      AuthService::OAuthSignInOptions options{.accessToken = google->accessToken};
      // Either Google token may be absent: the ID token then goes as an empty text, and the access
      // token is passed along as an optional.
      session = co_await auth().oauthSignIn("google", country, google->idToken.value_or(""), options);
    } else {
      std::optional<oauth::AppleCredentials> apple = co_await browser->getAppleCredentials();
      if (!apple) co_return;
      AuthService::OAuthSignInOptions options{.name = apple->name, .nonce = apple->rawNonce};
      session = co_await auth().oauthSignIn("apple", country, apple->idToken, options);
    }
  } catch (const OAuthLinkRequest& request) {
    // The link request is thrown as an exception and becomes the extra of the login route. It has
    // the same type as the link that the sign-in methods take, so a following sign-in can carry
    // it.
    toStep(asker, WaitingSignInStep{.location = std::string(routes::login.str()), .extra = request});
    co_return;
  }
  EnterOptions options{.component = component,
                       .profileFailure = "Failed to fetch/create profile after OAuth"};
  engine::Task<void> entering = enterApp(asker, std::move(*session), std::move(link), options);
  co_await std::move(entering);
}

engine::Task<void> SignInSteps::secondFactor(SignInAsker asker, std::string challengeToken, std::string code,
                                             bool backup, std::string email,
                                             std::optional<OAuthLinkRequest> link) {
  std::optional<AuthTokenResponse> session;
  try {
    engine::Task<AuthTokenResponse> asking =
        backup ? auth().mfaVerifyBackup(challengeToken, code) : auth().mfaVerify(challengeToken, code);
    session = co_await std::move(asking);
  } catch (const DeviceChallengeException& challenge) {
    // The code was right and the device is new to the account: the service has used up the second
    // factor's challenge and e-mailed a code for this device, which the next screen takes.
    toDeviceChallenge(asker, challenge, email, link);
    co_return;
  }
  EnterOptions options{.component = "MFA", .profileFailure = "Failed to fetch profile after MFA"};
  engine::Task<void> entering = enterApp(asker, std::move(*session), std::move(link), options);
  co_await std::move(entering);
}

engine::Task<void> SignInSteps::deviceCode(SignInAsker asker, std::string email, std::string code,
                                           std::string userId, std::string challengeToken,
                                           std::optional<OAuthLinkRequest> link) {
  engine::Task<AuthTokenResponse> asking = auth().verifyDeviceChallenge(
      std::move(email), std::move(code), std::move(userId), std::move(challengeToken));
  AuthTokenResponse session = co_await std::move(asking);
  // Reached only after an accepted code: a refused one throws at the await and leaves the stored
  // record for another try.
  auth().clearPendingVerification();
  EnterOptions options{.fetchProfile = false, .component = "DeviceChallenge"};
  engine::Task<void> entering = enterApp(asker, std::move(session), std::move(link), options);
  co_await std::move(entering);
}

engine::Task<void> SignInSteps::emailCode(SignInAsker asker, std::string email, std::string code) {
  std::optional<AuthTokenResponse> session;
  try {
    // The e-mail is copied because the "already_verified" branch still sends it to the login
    // screen.
    engine::Task<AuthTokenResponse> asking = auth().verifyEmail(email, std::move(code));
    session = co_await std::move(asking);
  } catch (const engine::CancelledError&) {
    // Caught ahead of the catch-all, which would otherwise log a cancelled step as a failed
    // verification.
    throw;
  } catch (const AuthException& refused) {
    // An address verified meanwhile (another device, an earlier code) is a way back to the sign-in; other
    // refusals are the user's to read, not the log's.
    if (refused.code() != "already_verified") throw;
    auth().clearPendingVerification();
    // The pending record is cleared even when the screen has gone, but the route changes only
    // while it is alive, so a late answer does not pull the user away from another screen.
    if (asker.alive) asker.router->go(routes::login, email);
    co_return;
  } catch (...) {
    logSignInFailure("Failed to verify email", "Verification", std::current_exception());
    throw;
  }
  auth().clearPendingVerification();
  EnterOptions options{.fetchProfile = false, .component = "Verification"};
  // An e-mail verification carries no account link, hence nullopt.
  engine::Task<void> entering = enterApp(asker, std::move(*session), std::nullopt, options);
  co_await std::move(entering);
}

}  // namespace velmora::auth
