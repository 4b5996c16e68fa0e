// The sign-in screen in a real window on the app's router against the fake service: a password sign-in to
// the start-up screen with the session stored, each refusal's message with the form kept, the roads to the
// second factor, the new-device check and the e-mail verification, the lockout countdown on a fake clock, the
// modes of the route extra, a sign-in done with the keyboard alone, and the answers that come after the
// screen went (a session enters the app, a second factor waits for the screen) or after a back (dropped).
#include "clientcore/features/auth/login_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/login_reason.h"
#include "clientcore/core/auth/pending_verification.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/features/auth/device_challenge_screen.h"
#include "clientcore/features/auth/mfa_verification_screen.h"
#include "clientcore/features/auth/state/sign_in_steps.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/features/auth/sign_in_window.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"

namespace velmora::auth {
namespace {

using namespace std::chrono_literals;
using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using testing::SignInWindow;

// Signs in through the real screen and router and checks what the person sees, what the service
// received and what was stored. A test registers the service's answers, opens the window, fills
// the form, presses the button and waits for a location, a notice or a state, since answers come
// asynchronously. Later tests hold an answer back to change screens while it is on its way.
// Services are declared before the windows that use them and so outlive them. This body is the
// answer that completes a sign-in.
nlohmann::json sessionBody() {
  return {{"access_token", "access-1"}, {"refresh_token", "refresh-1"},
          {"user_id", "U-1"},           {"scope", "full"},
          {"device_limit", 3},          {"token_version", 1}};
}

// Writes straight into the two entries, spaces included, and replaces what was there. Nothing is
// submitted: the caller presses the button itself, so it can check the form in between.
void fill(LoginScreen& screen, const std::string& email, const std::string& password) {
  screen.fields().emailField().field().entry()->set_text(email);
  screen.fields().passwordField().field().entry()->set_text(password);
}

// Returns copies in the order of arrival, so a caller can check both how often a path was asked
// for and what the first request carried.
std::vector<RecordedRequest> requestsTo(const FakeService& service, const std::string& path) {
  std::vector<RecordedRequest> found;
  for (const auto& request : service.requests()) {
    if (request.path == path) found.push_back(request);
  }
  return found;
}

// Gives each test a service that already answers the profile request, which follows a successful
// sign-in. Tests that loop over several answers build a fresh service for each row instead, so
// their counts start at zero and they must register the profile themselves where a row signs in.
class LoginScreenTest : public ::testing::Test {
 protected:
  LoginScreenTest() {
    service.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"user_id", "U-1"}});
    });
  }
  // A member of the fixture, so it is destroyed after the windows that the test bodies create on
  // it.
  FakeService service;
};

TEST_F(LoginScreenTest, APasswordSignInStoresTheSessionAndGoesToTheStartUpScreen) {
  service.onPost("/api/v1/auth/signin",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(sessionBody()); });
  SignInWindow window(service);
  window.go("/login");
  LoginScreen& login = window.screen<LoginScreen>();
  EXPECT_FALSE(login.canSubmit()) << "empty form";
  // Both values carry outer spaces because they are treated differently: the e-mail is trimmed
  // before it is sent, while spaces in a password may belong to it and must arrive untouched.
  fill(login, "  ada@example.com ", " pass word ");
  EXPECT_TRUE(login.canSubmit());
  login.submitButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/splash"; })) << window.location();

  const auto signIns = requestsTo(service, "/api/v1/auth/signin");
  ASSERT_EQ(signIns.size(), 1u);
  EXPECT_EQ(signIns[0].json()["email"], "ada@example.com") << "e-mail trimmed";
  EXPECT_EQ(signIns[0].json()["password"], " pass word ") << "password as typed";
  EXPECT_EQ(requestsTo(service, "/api/v1/me/profile").size(), 1u) << "the profile is asked for (and created)";
  EXPECT_EQ(window.session().signedIn(), true);
  // The keyring is read asynchronously, so the test runs the read to its end. It must hold the
  // access token from the answer, which shows that the session was stored and not just kept in
  // memory.
  EXPECT_EQ(testing::runUntilDone(window.wired().keyring->read("auth_token")),
            std::optional<std::string>("access-1"));
}

TEST_F(LoginScreenTest, EachRefusalShowsItsMessageAndKeepsTheForm) {
  struct Case {
    int status;
    nlohmann::json body;
    // A pointer to the catalog's method and not the text itself: the table is built before any
    // window exists, and each row reads the message from its own window's catalog.
    const std::string& (AppLocalizations::*message)() const;
  };
  // The last row answers with a JSON string where an object is expected. There is no code to read
  // in it, so it must end in the general message and not in an exception.
  const std::vector<Case> cases = {
      {401,
       {{"code", "invalid_credentials"}, {"error", "bad"}},
       &AppLocalizations::authErrorInvalidCredentials},
      {404, {{"code", "user_not_found"}}, &AppLocalizations::authErrorUserNotFound},
      {403, {{"code", "account_disabled"}}, &AppLocalizations::authErrorAccountDisabled},
      {409, {{"code", "wrong_provider"}}, &AppLocalizations::authErrorWrongProvider},
      {503, {{"code", "auth_unavailable"}}, &AppLocalizations::authErrorUnavailable},
      {500, "not an object", &AppLocalizations::authErrorRequestFailed},
  };
  for (const Case& one : cases) {
    // A fresh service and window for each row keep the notices of one refusal out of the next
    // row's exact comparison.
    FakeService refusing;
    refusing.onPost("/api/v1/auth/signin",
                    [one](const RecordedRequest&, FakeReply& reply) { reply.json(one.body, one.status); });
    SignInWindow window(refusing);
    window.go("/login");
    LoginScreen& login = window.screen<LoginScreen>();
    fill(login, "ada@example.com", "secret-1");
    login.submitButton().clicked();
    const std::string expected = (window.texts().*one.message)();
    ASSERT_TRUE(window.waitFor([&] { return !window.notices().empty(); })) << one.body.dump();
    // Compares the whole list, so a second notice for the same refusal would fail as well.
    EXPECT_EQ(window.notices(), std::vector<std::string>{expected}) << one.body.dump();
    EXPECT_EQ(window.location(), "/login");
    EXPECT_EQ(login.fields().emailField().field().text(), "ada@example.com");
    EXPECT_EQ(login.fields().passwordField().field().text(), "secret-1");
    // The form has to be released after a failure: if it stayed busy, the person could not send it
    // again.
    EXPECT_FALSE(login.busy());
    EXPECT_TRUE(login.canSubmit()) << "the person may try again";
  }
}

TEST_F(LoginScreenTest, TheServicesDemandsLeadToTheirScreens) {
  struct Case {
    nlohmann::json body;
    std::string location;
    std::string pendingType;  // "" when nothing is pending
  };
  // All three rows are answered with status 403, so the code in the body alone chooses the screen.
  // The second factor leaves nothing pending in the preferences, while the other two store their
  // type, so that they can be taken up again after a restart.
  const std::vector<Case> cases = {
      {{{"code", "mfa_required"}, {"challenge_token", "mfa-ct"}, {"has_passkey", true}}, "/mfa-verify", ""},
      {{{"code", "device_challenge_required"},
        {"challenge_token", "dev-ct"},
        {"user_id", "U-1"},
        {"email_hint", "a***@example.com"},
        {"device_limit", 2},
        {"active_count", 2}},
       "/device-challenge",
       "device_challenge"},
      {{{"code", "email_not_verified"}}, "/verify", "email"},
  };
  for (const Case& one : cases) {
    FakeService demanding;
    demanding.onPost("/api/v1/auth/signin",
                     [one](const RecordedRequest&, FakeReply& reply) { reply.json(one.body, 403); });
    SignInWindow window(demanding);
    window.go("/login");
    LoginScreen& login = window.screen<LoginScreen>();
    // The leading space shows that the address is trimmed before it is stored as pending, not only
    // before it is sent.
    fill(login, " ada@example.com", "secret-1");
    login.submitButton().clicked();
    ASSERT_TRUE(window.waitFor([&] { return window.location() == one.location; }))
        << one.location << " got " << window.location();
    // These answers have an error status but ask for a further step, so no failure may be
    // announced.
    EXPECT_TRUE(window.notices().empty()) << one.location;
    auto& preferences = *window.wired().preferences;
    EXPECT_EQ(preferences.getString(std::string(kPendingVerifyTypeKey)).value_or(""), one.pendingType)
        << one.location;
    if (!one.pendingType.empty()) {
      EXPECT_EQ(preferences.getString(std::string(kPendingVerifyEmailKey)).value_or(""), "ada@example.com");
    }
    if (one.location == "/mfa-verify") {
      // The second factor lies on top of the sign-in and does not replace it, so a pop uncovers
      // the same form with the password still in it.
      window.router().pop();
      window.settle();
      EXPECT_EQ(window.location(), "/login") << "going back returns to the filled-in form";
      EXPECT_EQ(window.screen<LoginScreen>().fields().passwordField().field().text(), "secret-1");
    }
  }
}

// The service may ask for the new-device check once the second factor is right: the second-factor screen
// hands that challenge, with the sign-in's e-mail, to the new-device screen, whose code ends the sign-in.
TEST_F(LoginScreenTest, TheSecondFactorThenTheNewDeviceCheckEndsSignedIn) {
  // Both kinds of code go through the whole road, because each has its own request and either one
  // can be answered with the new-device demand.
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup ? "backup code" : "authenticator code");
    FakeService road;
    road.onGet("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"user_id", "U-1"}});
    });
    road.onPost("/api/v1/auth/signin", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"code", "mfa_required"}, {"challenge_token", "mfa-ct"}}, 403);
    });
    // Serves both second-factor paths. It makes the demand only for the token given by the
    // sign-in, so a screen that lost or mixed up the token gets an expired challenge and never
    // reaches the new-device screen.
    const auto askForTheDevice = [](const RecordedRequest& request, FakeReply& reply) {
      if (request.json()["challenge_token"] != "mfa-ct") {
        reply.json({{"code", "mfa_challenge_expired"}}, 401);
        return;
      }
      reply.json({{"code", "device_challenge_required"},
                  {"challenge_token", "dev-ct"},
                  {"user_id", "U-1"},
                  {"email_hint", "a***@example.com"},
                  {"device_limit", 3},
                  {"active_count", 1}},
                 403);
    };
    road.onPost("/api/v1/auth/mfa/verify", askForTheDevice);
    road.onPost("/api/v1/auth/mfa/verify-backup", askForTheDevice);
    road.onPost("/api/v1/auth/verify-device-challenge", [](const RecordedRequest& request, FakeReply& reply) {
      const nlohmann::json body = request.json();
      // Success needs all four values at once: the e-mail from the first form, the user and token
      // from the second answer, and the code typed last. A value lost between the screens turns
      // into a 400, and the wait for /splash then fails.
      if (body["email"] == "ada@example.com" && body["challenge_token"] == "dev-ct" &&
          body["code"] == "424242" && body["user_id"] == "U-1") {
        reply.json(sessionBody());
      } else {
        reply.json({{"code", "invalid_code"}}, 400);
      }
    });
    SignInWindow window(road);
    window.go("/login");
    LoginScreen& login = window.screen<LoginScreen>();
    fill(login, " ada@example.com", "secret-1");
    login.submitButton().clicked();
    ASSERT_TRUE(window.waitFor([&] { return window.location() == "/mfa-verify"; })) << window.location();

    auto& mfa = window.screen<MFAVerificationScreen>();
    if (backup) {
      mfa.switchButton().clicked();
      window.settle();
      // Eight characters, a full backup code, so nothing is cut off here.
      mfa.backupInput().entry()->set_text("abcd2345");
    } else {
      mfa.authenticatorInput().field().entry()->set_text("123456");
    }
    window.settle();
    mfa.verifyButton().clicked();
    ASSERT_TRUE(window.waitFor([&] { return window.location() == "/device-challenge"; }))
        << window.location();
    EXPECT_TRUE(window.notices().empty()) << "the demand is no failure";
    // The second-factor screen has no e-mail field, so this address can only come from the
    // sign-in. It is stored without the space that was typed in front of it.
    EXPECT_EQ(window.wired().preferences->getString(std::string(kPendingVerifyEmailKey)).value_or(""),
              "ada@example.com");

    auto& device = window.screen<DeviceChallengeScreen>();
    // The challenge has to be the one from the second answer: "mfa-ct" belongs to the step that is
    // now done.
    EXPECT_EQ(device.challengeToken(), "dev-ct");
    device.code()->setText("424242");
    window.settle();
    device.verifyButton().clicked();
    ASSERT_TRUE(window.waitFor([&] { return window.location() == "/splash"; })) << window.location();
    EXPECT_TRUE(window.session().signedIn());
    EXPECT_TRUE(window.notices().empty());
    // Exactly one request: the code was accepted the first time and the press did not send it
    // twice.
    EXPECT_EQ(requestsTo(road, "/api/v1/auth/verify-device-challenge").size(), 1u);
  }
}

TEST_F(LoginScreenTest, ALockoutCountsDownInTheButtonOnTheEngineClock) {
  struct Case {
    nlohmann::json body;
    std::int64_t seconds;
    std::string firstLabel;
  };
  // The first row takes the wait from the answer: 75 seconds read as 1:15. The second has no
  // retry_after and falls back to 60 seconds, shown as 1:00.
  const std::vector<Case> cases = {
      {{{"code", "account_locked"}, {"retry_after", 75}}, 75, "Try again in 1:15"},
      {{{"code", "account_locked"}}, 60, "Try again in 1:00"},
  };
  for (const Case& one : cases) {
    // Put in place before the window, so the countdown starts on the fake clock and time passes
    // only through advance. A lockout of over a minute is therefore tested without waiting for it.
    velmora::testing::FakeTime clock;
    FakeService locking;
    locking.onPost("/api/v1/auth/signin",
                   [one](const RecordedRequest&, FakeReply& reply) { reply.json(one.body, 429); });
    SignInWindow window(locking);
    window.go("/login");
    LoginScreen& login = window.screen<LoginScreen>();
    fill(login, "ada@example.com", "secret-1");
    login.submitButton().clicked();
    // The location never changes in a lockout, so the test waits for the countdown's own state.
    ASSERT_TRUE(window.waitFor([&] { return login.lockout().locked(); }));
    EXPECT_EQ(window.notices(), std::vector<std::string>{window.texts().authErrorAccountLocked()});
    EXPECT_EQ(login.submitButton().labelView().get_text(), one.firstLabel);
    EXPECT_FALSE(login.submitButton().get_sensitive());
    // The lockout concerns the password, so signing in through a provider must remain open.
    EXPECT_TRUE(window.named("auth.login.google").get_sensitive()) << "OAuth stays possible";

    // Stops one second short of the end: 74 of 75 seconds, or 59 of 60, leave 0:01 on the button.
    // Together with the next step this pins the exact second at which it opens again.
    clock.advance(std::chrono::seconds(one.seconds - 1));
    window.settle();
    EXPECT_EQ(login.submitButton().labelView().get_text(), "Try again in 0:01");
    EXPECT_FALSE(login.submitButton().get_sensitive()) << "still locked one second before the end";

    clock.advance(1s);
    window.settle();
    // The usual label returns by itself along with the button, without the person touching the
    // form.
    EXPECT_EQ(login.submitButton().labelView().get_text(), "Sign in");
    EXPECT_TRUE(login.submitButton().get_sensitive());
  }
}

TEST_F(LoginScreenTest, TheRouteExtraChoosesTheMode) {
  service.onPost("/api/v1/auth/signin",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(sessionBody()); });
  SignInWindow window(service);
  const AppLocalizations& texts = window.texts();

  // A plain string as the extra is taken as an address to fill in, trimmed, and leaves the screen
  // in its normal mode with the sign-up link.
  window.go("/login", std::string("  ada@example.com "));
  EXPECT_EQ(window.screen<LoginScreen>().fields().emailField().field().text(), "ada@example.com");
  EXPECT_NO_THROW(window.named("auth.login.signup"));
  EXPECT_TRUE(testing::findByText(window.window(), texts.authLoginWelcome()));

  // The same route with a reason instead of a string asks a person to sign in again, so the title
  // and the explanation change.
  window.go("/login", LoginReason::recentAuthentication);
  EXPECT_TRUE(testing::findByText(window.window(), texts.authDeviceChallengeTitle()));
  EXPECT_TRUE(testing::findByText(window.window(), texts.authRecentSignIn()));

  // Kept in a local variable, because the test looks at the request again after the screen has
  // cancelled it.
  OAuthLinkRequest link("google", "ada@example.com", "U-1", "link-1");
  window.go("/login", link);
  LoginScreen& linking = window.screen<LoginScreen>();
  EXPECT_TRUE(linking.linkMode());
  EXPECT_EQ(linking.fields().emailField().field().text(), "ada@example.com");
  EXPECT_TRUE(testing::findByText(window.window(), texts.authDeviceChallengeTitle()));
  EXPECT_TRUE(
      testing::findByText(window.window(), texts.authProviderLinkPrompt("ada@example.com", "Google")));
  // The lookup throws when no widget has the name, which is how the test proves that a button is
  // absent. Google is the provider being linked, so only the other one is offered.
  EXPECT_THROW(window.named("auth.login.google"), std::logic_error) << "the linked provider has no button";
  EXPECT_NO_THROW(window.named("auth.login.apple"));
  EXPECT_THROW(window.named("auth.login.signup"), std::logic_error);

  auto* cancel = dynamic_cast<Gtk::Button*>(&window.named("auth.login.cancel_link"));
  ASSERT_NE(cancel, nullptr);
  cancel->clicked();
  window.settle();
  // The cancel happened in the screen, yet it shows in the test's own object: the token is shared
  // with the route extra and not held as a separate copy there.
  EXPECT_FALSE(link.hasToken()) << "a cancelled link can no longer be completed";
  EXPECT_FALSE(window.screen<LoginScreen>().linkMode());
  // Cancelling gives an empty normal form: the address came with the link and goes with it.
  EXPECT_TRUE(window.screen<LoginScreen>().fields().emailField().field().text().empty());
}

TEST_F(LoginScreenTest, OpeningTheScreenDropsAPendingVerification) {
  SignInWindow window(service);
  auto auth = window.container().read(authServiceProvider);
  // Saved before the screen opens, so there is something to drop. Reaching the sign-in means the
  // earlier verification was given up.
  auth->savePendingVerification("ada@example.com");
  window.go("/login");
  (void)window.screen<LoginScreen>();
  // The removal need not be finished when the screen stands, so it is given time. The result is
  // ignored because the check below repeats the condition and reports the failure.
  window.waitFor([&] {
    return !window.wired().preferences->getString(std::string(kPendingVerifyEmailKey)).has_value();
  });
  EXPECT_FALSE(window.wired().preferences->getString(std::string(kPendingVerifyEmailKey)).has_value());
}

TEST_F(LoginScreenTest, TheFormIsFilledAndSubmittedWithTheKeyboardAlone) {
  service.onPost("/api/v1/auth/signin",
                 [](const RecordedRequest&, FakeReply& reply) { reply.json(sessionBody()); });
  SignInWindow window(service);
  window.go("/login");
  LoginScreen& login = window.screen<LoginScreen>();
  Gtk::Entry* email = login.fields().emailField().field().entry();
  Gtk::Entry* password = login.fields().passwordField().field().entry();

  // The cursor starts in the e-mail field; Tab from anywhere else reaches it before the password.
  for (int presses = 0; presses < 8 && window.window().get_focus() != email; ++presses) {
    // Checked before every Tab: landing on the password first would mean that the focus order is
    // wrong, even if the e-mail field were reached later. When the focus is right from the start
    // the loop does not run at all.
    ASSERT_NE(window.window().get_focus(), password) << "the password field came before the e-mail field";
    window.key(GDK_KEY_Tab);
  }
  ASSERT_EQ(window.window().get_focus(), email) << "the cursor starts in the e-mail field";
  window.typeText("ada@example.com");
  // Enter must only move on here, since the password is still empty. The single request counted at
  // the end confirms that this key sent nothing.
  window.key(GDK_KEY_Return);
  EXPECT_EQ(window.window().get_focus(), password) << "Enter in the e-mail field moves to the password";
  window.typeText("secret-1");
  // In the last field the same key submits the form, so no press of the button is needed.
  window.key(GDK_KEY_Return);
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/splash"; })) << window.location();
  const auto signIns = requestsTo(service, "/api/v1/auth/signin");
  ASSERT_EQ(signIns.size(), 1u);
  EXPECT_EQ(signIns[0].json()["email"], "ada@example.com");
  EXPECT_EQ(signIns[0].json()["password"], "secret-1");
}

// The sign-in screen goes while the service answers (the person opened the sign-up meanwhile). The service
// has made the session by then: it is stored and the app is entered as for any sign-in.
TEST_F(LoginScreenTest, ASignInWhoseScreenWentStillSignsIn) {
  // The handler captures a copy, while the test asks and answers through this one, so the copies
  // must share their state. The reply is prepared when the request comes and stays back until
  // answer() is called.
  testing::HeldReply signIn;
  service.onPost("/api/v1/auth/signin", [signIn](const RecordedRequest&, FakeReply& reply) {
    signIn.hold(reply.json(sessionBody()));
  });
  SignInWindow window(service);
  window.go("/login");
  fill(window.screen<LoginScreen>(), "ada@example.com", "secret-1");
  window.screen<LoginScreen>().submitButton().clicked();
  // The request has to be at the service before the screen goes, otherwise the test would cover a
  // sign-in that was never sent.
  ASSERT_TRUE(window.waitFor([&] { return signIn.arrived(); }));
  EXPECT_EQ(requestsTo(service, "/api/v1/auth/signin").size(), 1u);
  window.go("/signup");
  // Waits for the widget itself to be gone and not only for the new location, so the answer below
  // really finds no sign-in screen.
  ASSERT_TRUE(window.waitFor([&] { return testing::findAllOf<LoginScreen>(window.window()).empty(); }));
  // Proves that the hold worked: a session at this point would make the rest of the test pass
  // without showing anything.
  ASSERT_FALSE(window.session().signedIn()) << "the answer came before the screen went";
  signIn.answer();

  // The window stood on the sign-up, so this move can only come from the late answer, handled
  // without the screen that asked for it.
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/splash"; })) << window.location();
  EXPECT_TRUE(window.session().signedIn());
  EXPECT_EQ(testing::runUntilDone(window.wired().keyring->read("auth_token")),
            std::optional<std::string>("access-1"));
  // The remaining steps of a sign-in ran too: the profile was asked for once, just as with the
  // screen open.
  EXPECT_EQ(requestsTo(service, "/api/v1/me/profile").size(), 1u);
}

// The second factor the service asks for after the sign-in screen went waits for it: the screen opened
// again goes to it, and its code ends the sign-in.
TEST_F(LoginScreenTest, ASecondFactorAskedForAfterTheScreenWentIsShownWhenItOpensAgain) {
  // Holds back a demand this time and not a session. It needs a screen to go on, so it must be
  // kept and may not interrupt what the person is doing now.
  testing::HeldReply signIn;
  service.onPost("/api/v1/auth/signin", [signIn](const RecordedRequest&, FakeReply& reply) {
    signIn.hold(reply.json({{"code", "mfa_required"}, {"challenge_token", "mfa-ct"}}, 403));
  });
  // Accepts the code only together with the token of the held answer, which proves that the
  // waiting step kept its token while no screen was there to hold it.
  service.onPost("/api/v1/auth/mfa/verify", [](const RecordedRequest& request, FakeReply& reply) {
    if (request.json()["challenge_token"] == "mfa-ct" && request.json()["totp_code"] == "123456") {
      reply.json(sessionBody());
    } else {
      reply.json({{"code", "mfa_invalid_code"}}, 401);
    }
  });
  SignInWindow window(service);
  window.go("/login");
  fill(window.screen<LoginScreen>(), "ada@example.com", "secret-1");
  window.screen<LoginScreen>().submitButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return signIn.arrived(); }));
  EXPECT_EQ(requestsTo(service, "/api/v1/auth/signin").size(), 1u);
  window.go("/signup");
  ASSERT_TRUE(window.waitFor([&] { return testing::findAllOf<LoginScreen>(window.window()).empty(); }));
  signIn.answer();
  // Nothing visible happens when this answer arrives, so the test waits for the state that keeps
  // the step. Without this wait, the check that the location is still /signup could pass before
  // the answer had been handled.
  ASSERT_TRUE(
      window.waitFor([&] { return window.container().read(signInStepsProvider).waiting.has_value(); }));
  EXPECT_EQ(window.location(), "/signup") << "the step waits for the sign-in screen";

  // Opening the sign-in is enough: it finds the waiting step and moves on to the second factor,
  // with no form filled in again.
  window.go("/login");
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/mfa-verify"; })) << window.location();
  auto& mfa = window.screen<MFAVerificationScreen>();
  mfa.authenticatorInput().field().entry()->set_text("123456");
  window.settle();
  mfa.verifyButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/splash"; })) << window.location();
  EXPECT_TRUE(window.session().signedIn());
  EXPECT_TRUE(window.notices().empty());
}

// Going back from the second factor gives the sign-in up: the code on its way is not waited for.
TEST_F(LoginScreenTest, GoingBackFromTheSecondFactorEndsItsSignIn) {
  // This answer is held and never released: the request has to end because the person went back,
  // not because the service replied.
  testing::HeldReply verify;
  service.onPost("/api/v1/auth/mfa/verify", [verify](const RecordedRequest&, FakeReply& reply) {
    verify.hold(reply.json(sessionBody()));
  });
  // A narrow window, where the page shows its own back button, which is the way out pressed below.
  SignInWindow window(service, 420);
  window.go("/login");
  // Pushed over the sign-in, so going back has a screen to return to.
  window.router().push("/mfa-verify", RouteExtraMap{{"challenge_token", std::string("mfa-ct")}});
  auto& mfa = window.screen<MFAVerificationScreen>();
  mfa.authenticatorInput().field().entry()->set_text("123456");
  window.settle();
  mfa.verifyButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return verify.arrived(); }));
  EXPECT_EQ(requestsTo(service, "/api/v1/auth/mfa/verify").size(), 1u);
  dynamic_cast<Gtk::Button&>(window.named("auth.mfa.back")).clicked();
  // The service counts the connections that were dropped before their answer. Waiting for that
  // count shows that the request itself was cancelled and not merely its result ignored, which
  // would leave the session to be stored later.
  ASSERT_TRUE(window.waitFor([&] { return service.abortedCount() == 1u; })) << "the request was dropped";
  EXPECT_EQ(window.location(), "/login");
  EXPECT_FALSE(window.session().signedIn());
  // Nothing may wait for the next sign-in screen either: going back ends this sign-in, unlike
  // leaving the sign-in screen while its own request is running.
  EXPECT_FALSE(window.container().read(signInStepsProvider).waiting.has_value());
}

}  // namespace
}  // namespace velmora::auth
