// The e-mail code screens in a real window against the fake service: verification (signed in, already
// verified, refused, a new code, leaving), forgot and reset password (the checks on press, the checklist,
// the way back to the sign-in), the second factor (its two kinds of code) and the new-device check (the
// plan-limit line, a new code replacing the challenge, leaving).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/pending_verification.h"
#include "clientcore/core/views/password_requirements.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/features/auth/device_challenge_screen.h"
#include "clientcore/features/auth/forgot_password_screen.h"
#include "clientcore/features/auth/login_screen.h"
#include "clientcore/features/auth/mfa_verification_screen.h"
#include "clientcore/features/auth/reset_password_screen.h"
#include "clientcore/features/auth/verification_screen.h"
#include "tests/clientcore/features/auth/sign_in_window.h"

namespace velmora::auth {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::findAll;
using testing::reallyVisible;
using testing::RecordedRequest;
using testing::SignInWindow;

// Drives the e-mail code screens through their widgets and checks three results: where the router
// stands, which notices appeared, and what reached the fake service. Each test registers its
// answers on a FakeService before it opens a SignInWindow on it, then types, presses and waits,
// because answers arrive asynchronously. Pending verifications go in through the auth service and
// are read back from the preferences, so the tests see what a restart would find. This body is the
// answer of a successful sign-in, for both the e-mail code and the second factor.
nlohmann::json sessionBody(const std::string& scope = "full") {
  return {{"access_token", "access-1"}, {"refresh_token", "refresh-1"},
          {"user_id", "U-1"},           {"scope", scope},
          {"device_limit", 3},          {"token_version", 1}};
}

// Keeps the order in which the requests arrived, so at(0) is the first one sent. The path must
// match exactly. Callers that also assert a size of 1 prove that a press sent nothing twice.
std::vector<nlohmann::json> bodiesTo(const FakeService& service, const std::string& path) {
  std::vector<nlohmann::json> found;
  for (const auto& request : service.requests()) {
    if (request.path == path) found.push_back(request.json());
  }
  return found;
}

// Reads the stored preference itself and does not ask the auth service, so a value that was
// dropped only in memory would still show up here. An absent key gives nullopt, which the
// EXPECT_FALSE checks rely on.
std::optional<std::string> pending(SignInWindow& window, std::string_view key) {
  return window.wired().preferences->getString(std::string(key));
}

TEST(VerificationScreen, EachAnswerOfTheServiceAndTheWayBack) {
  struct Case {
    int status;
    nlohmann::json body;
    std::string location;
    // The complete list of notices expected: an empty one means that the answer must lead on
    // without any message.
    std::vector<std::string> notices;
  };
  const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // The 409 row is a refusal by status, yet it counts as good news: the address is already
  // verified, so the person is sent to the sign-in without an error. The two 400 rows stay on the
  // screen and differ only in their code, which picks the message.
  const std::vector<Case> cases = {
      {200, sessionBody(), "/splash", {}},
      {409, {{"code", "already_verified"}}, "/login", {}},
      {400, {{"code", "invalid_code"}}, "/verify", {texts->authErrorInvalidCode()}},
      {400, {{"code", "expired_code"}}, "/verify", {texts->authErrorExpiredCode()}},
  };
  for (const Case& one : cases) {
    FakeService service;
    // The row is captured by value, so the handler owns its answer and does not depend on the
    // loop's variable.
    service.onPost("/api/v1/auth/verify-email",
                   [one](const RecordedRequest&, FakeReply& reply) { reply.json(one.body, one.status); });
    SignInWindow window(service);
    // Stored before the screen opens, so that the checks below can tell a verification that was
    // dropped from one that never existed.
    window.container().read(authServiceProvider)->savePendingVerification("ada@example.com");
    window.go("/verify", std::string("ada@example.com"));
    auto& screen = window.screen<VerificationScreen>();
    // No code has been typed yet, so there is nothing to verify and the button must be off.
    EXPECT_FALSE(screen.verifyButton().get_sensitive());
    screen.code()->setText("123456");
    window.settle();
    screen.verifyButton().clicked();
    // For the two 400 rows this holds at once, since the window is already on /verify. There the
    // wait for the notices below is the one that lets the answer arrive.
    ASSERT_TRUE(window.waitFor([&] { return window.location() == one.location; }));
    // The result is not asserted: if a notice fails to come, the comparison of the whole list
    // below reports it together with the body. A row without notices passes here at once.
    window.waitFor([&] { return window.notices().size() >= one.notices.size(); });
    EXPECT_EQ(window.location(), one.location) << one.body.dump();
    EXPECT_EQ(window.notices(), one.notices) << one.body.dump();
    const auto sent = bodiesTo(service, "/api/v1/auth/verify-email");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["code"], "123456");
    if (one.location == "/login") {
      // The address travels on to the sign-in form, so the person does not type it again.
      EXPECT_EQ(window.screen<LoginScreen>().fields().emailField().field().text(), "ada@example.com");
      EXPECT_FALSE(pending(window, kPendingVerifyEmailKey)) << "no pending verification is left";
    }
    if (one.location == "/splash") {
      EXPECT_FALSE(pending(window, kPendingVerifyEmailKey));
    }
    if (one.location == "/verify") {
      // A refused code must not end the verification: the address stays stored, and a restart can
      // still lead back to this step.
      EXPECT_EQ(pending(window, kPendingVerifyEmailKey), std::optional<std::string>("ada@example.com"));
    }
  }
}

// Leaving goes the screen's own way in every window: by the page's back button in a compact one, by the
// title bar's back in a wider one, where the page's button hides under the title bar instead of doubling it.
TEST(VerificationScreen, ANewCodeIsSentAndLeavingDropsThePendingVerification) {
  for (const int width : {1280, 700, 420}) {
    SCOPED_TRACE(width);
    // Of the three widths only 420 falls below 600, so the page's own button is expected to show
    // there and to be hidden at 700 and 1280.
    const bool compact = width < 600;
    FakeService service;
    service.onPost("/api/v1/auth/resend-verification", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"message", "ok"}});
    });
    SignInWindow window(service, width);
    window.container().read(authServiceProvider)->savePendingVerification("ada@example.com");
    window.go("/verify", std::string("ada@example.com"));
    auto& screen = window.screen<VerificationScreen>();
    screen.resendButton().clicked();
    ASSERT_TRUE(window.waitFor([&] { return !window.notices().empty(); }));
    EXPECT_EQ(window.notices(), std::vector<std::string>{window.texts().commonNotificationCodeResent()});
    EXPECT_EQ(bodiesTo(service, "/api/v1/auth/resend-verification").at(0)["email"], "ada@example.com");
    // Looks the button up by name whether it shows or not. In each width the page must hold
    // exactly one, which makes the next check one about visibility and not about existence.
    const std::vector<Gtk::Widget*> backs =
        findAll(screen, [](Gtk::Widget& w) { return w.get_name() == "auth.verify.back"; });
    ASSERT_EQ(backs.size(), 1u);
    EXPECT_EQ(reallyVisible(*backs.front()), compact);
    if (compact) {
      // The false result says that no hidden back action is on offer while the page shows its own
      // button. Nothing has navigated yet, so the press below is what leaves the screen.
      EXPECT_FALSE(widgets::runHiddenPageBackAction());
      dynamic_cast<Gtk::Button&>(window.named("auth.verify.back")).clicked();
    } else {
      // The call both reports that an action was there and runs it, so no further press is needed
      // before the location is checked.
      EXPECT_TRUE(widgets::runHiddenPageBackAction());
    }
    window.settle();
    EXPECT_EQ(window.location(), "/login");
    EXPECT_FALSE(pending(window, kPendingVerifyEmailKey));
  }
}

TEST(ForgotPasswordScreen, CarriesTheSignInEmailAndOpensTheResetScreen) {
  FakeService service;
  service.onPost("/api/v1/auth/forgot-password", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"message", "ok"}});
  });
  SignInWindow window(service);
  window.go("/login");
  auto& login = window.screen<LoginScreen>();
  // The spaces around the address are there on purpose: the forgot-password screen must open with
  // the trimmed text.
  login.fields().emailField().field().entry()->set_text("  ada@example.com ");
  dynamic_cast<Gtk::Button&>(window.named("auth.login.forgot_password")).clicked();
  window.settle();
  auto& forgot = window.screen<ForgotPasswordScreen>();
  EXPECT_EQ(forgot.email()->text(), "ada@example.com");
  forgot.email()->setText("   ");
  window.settle();
  EXPECT_FALSE(forgot.sendButton().get_sensitive()) << "spaces only";
  // The leading space makes the field differ from what the request should carry: the text is
  // accepted as typed and trimmed for sending, as the body checked below shows.
  forgot.email()->setText(" ada@example.com");
  window.settle();
  forgot.sendButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/reset-password"; }));
  EXPECT_EQ(bodiesTo(service, "/api/v1/auth/forgot-password").at(0)["email"], "ada@example.com");
  // Finding the address inside the instructions proves that it was handed to the reset screen
  // along with the route change.
  EXPECT_TRUE(testing::findByText(window.window(), window.texts().authResetInstructions("ada@example.com")));
}

TEST(ResetPasswordScreen, TheFirstFailingCheckShowsItsErrorAndEditingClearsIt) {
  FakeService service;
  SignInWindow window(service);
  window.go("/reset-password", std::string("ada@example.com"));
  auto& reset = window.screen<ResetPasswordScreen>();
  const AppLocalizations& texts = window.texts();
  EXPECT_FALSE(reset.requirements().get_visible()) << "hidden while the field is empty and unfocused";

  struct Case {
    std::string code, password, confirmation;
    ResetPasswordErrors errors;
  };
  // Each row passes one check more than the row before. The first fails all three (no code, a weak
  // password, "other" against "weak") but expects only the code's error. The second has a code and
  // equal passwords, so the requirements fail. In the third "Abcdef1#" meets them and only the
  // last character of the confirmation differs.
  const std::vector<Case> cases = {
      {"", "weak", "other", {texts.authResetValidatorEnterCode(), std::nullopt, std::nullopt}},
      {"123456",
       "weak",
       "weak",
       {std::nullopt, texts.authResetValidatorPasswordRequirements(), std::nullopt}},
      {"123456",
       "Abcdef1#",
       "Abcdef1$",
       {std::nullopt, std::nullopt, texts.authResetValidatorPasswordMismatch()}},
  };
  for (const Case& one : cases) {
    reset.codeInput().field().entry()->set_text(one.code);
    reset.newPasswordInput().field().entry()->set_text(one.password);
    reset.confirmationInput().field().entry()->set_text(one.confirmation);
    reset.resetButton().clicked();
    window.settle();
    EXPECT_EQ(reset.errors(), one.errors) << one.code << "/" << one.password;
    // The service has no handler here and must not be asked: a form that fails a check is stopped
    // before any request is made.
    EXPECT_TRUE(service.requests().empty());
  }
  EXPECT_TRUE(reset.requirements().get_visible()) << "shown while the new password has text";
  // "Abcdef1#x" still differs from the password "Abcdef1#" left by the last row. The error
  // therefore goes because the field was edited, not because the two now match.
  reset.confirmationInput().field().entry()->set_text("Abcdef1#x");
  window.settle();
  EXPECT_FALSE(reset.errors().any()) << "typing in the confirmation clears its error";
}

TEST(ResetPasswordScreen, AResetReturnsToTheSignInWithTheEmail) {
  FakeService service;
  service.onPost("/api/v1/auth/reset-password", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"message", "ok"}});
  });
  SignInWindow window(service);
  window.go("/reset-password", std::string("ada@example.com"));
  auto& reset = window.screen<ResetPasswordScreen>();
  reset.codeInput().field().entry()->set_text("654321");
  reset.newPasswordInput().field().entry()->set_text("Abcdef1#");
  reset.confirmationInput().field().entry()->set_text("Abcdef1#");
  reset.resetButton().clicked();
  // The location changes only after the service has accepted the reset, so the form, the notice
  // and the request can all be read after this single wait.
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/login"; }));
  EXPECT_EQ(window.screen<LoginScreen>().fields().emailField().field().text(), "ada@example.com");
  EXPECT_EQ(window.notices(), std::vector<std::string>{window.texts().authResetSuccess()});
  const auto sent = bodiesTo(service, "/api/v1/auth/reset-password");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["code"], "654321");
  EXPECT_EQ(sent[0]["new_password"], "Abcdef1#");
}

TEST(MFAVerificationScreen, BothKindsOfCodeAndTheirAnswers) {
  FakeService service;
  // Only "123456" is accepted, so the sign-in at the end of the test proves that the authenticator
  // code was sent under totp_code and not left over from an earlier entry.
  service.onPost("/api/v1/auth/mfa/verify", [](const RecordedRequest& request, FakeReply& reply) {
    if (request.json()["totp_code"] == "123456") {
      reply.json(sessionBody());
    } else {
      reply.json({{"code", "mfa_invalid_code"}}, 401);
    }
  });
  service.onPost("/api/v1/auth/mfa/verify-backup", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "mfa_invalid_backup_code"}}, 401);
  });
  SignInWindow window(service);
  // The sign-in is opened first and the second factor pushed on top of it, as in a real sign-in.
  // The challenge token arrives through the route extra and must come back in the request.
  window.go("/login");
  window.router().push("/mfa-verify", RouteExtraMap{{"challenge_token", std::string("mfa-ct")}});
  auto& mfa = window.screen<MFAVerificationScreen>();

  mfa.authenticatorInput().field().entry()->set_text("12ab34");
  window.settle();
  EXPECT_EQ(mfa.authenticatorInput().field().text(), "1234") << "digits only";
  mfa.switchButton().clicked();
  window.settle();
  EXPECT_TRUE(mfa.backupMode());
  EXPECT_TRUE(mfa.authenticatorInput().field().text().empty()) << "switching clears the half-typed code";
  // The text is put in capitals and cut after 8 characters, and the dash counts as one of them:
  // "ABCD-EFGH-IJ" becomes "ABCD-EFG". The request below carries it in that form, dash included.
  mfa.backupInput().entry()->set_text("abcd-efgh-ij");
  window.settle();
  EXPECT_EQ(mfa.backupInput().text(), "ABCD-EFG") << "capitals, at most 8";
  mfa.verifyButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return !window.notices().empty(); }));
  EXPECT_EQ(window.notices(), std::vector<std::string>{window.texts().authErrorMfaInvalidBackupCode()});
  EXPECT_EQ(bodiesTo(service, "/api/v1/auth/mfa/verify-backup").at(0)["backup_code"], "ABCD-EFG");
  EXPECT_EQ(bodiesTo(service, "/api/v1/auth/mfa/verify-backup").at(0)["challenge_token"], "mfa-ct");

  // The refused backup code leaves the screen open, so the person can return to the authenticator
  // and finish the same sign-in.
  mfa.switchButton().clicked();
  window.settle();
  EXPECT_FALSE(mfa.backupMode());
  EXPECT_TRUE(mfa.backupInput().text().empty()) << "switching back clears the backup code";
  mfa.authenticatorInput().field().entry()->set_text("123456");
  window.settle();
  mfa.verifyButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/splash"; })) << window.location();
}

TEST(DeviceChallengeScreen, ThePlanLimitLineAsATable) {
  struct Case {
    std::int64_t limit, active;
    bool shown;
  };
  FakeService service;
  SignInWindow window(service);
  const std::string line = window.texts().authDeviceChallengePlanLimit(2);
  // The line shows once the active devices reach the limit (2 of 2) or exceed it (3 of 1), and
  // stays away below it (1 of 2). The row 0/0 pins the exception: active equals the limit there
  // too, but a limit of zero shows no line.
  for (const Case& one : std::vector<Case>{{2, 2, true}, {2, 1, false}, {0, 0, false}, {1, 3, true}}) {
    DeviceChallengeArgs args{DeviceChallengeResponse{"ct", "U-1", "a***@example.com", one.limit, one.active},
                             "ada@example.com", std::nullopt};
    // The same window is sent to the same route with new arguments for each row, so the screen
    // must take up the new numbers and not keep the line of the row before.
    window.go("/device-challenge", args);
    (void)window.screen<DeviceChallengeScreen>();
    const std::string expected = window.texts().authDeviceChallengePlanLimit(static_cast<int>(one.limit));
    EXPECT_EQ(testing::findByText(window.window(), expected) != nullptr, one.shown)
        << one.limit << "/" << one.active;
  }
  // Guards the table itself: the line it searches for must be real text.
  EXPECT_FALSE(line.empty());
}

TEST(DeviceChallengeScreen, ANewCodeReplacesTheChallengeAndLeavingDropsIt) {
  FakeService service;
  service.onPost("/api/v1/auth/resend-device-challenge", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"challenge_token", "ct-2"}});
  });
  service.onPost("/api/v1/auth/verify-device-challenge", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "invalid_code"}}, 400);
  });
  SignInWindow window(service);
  // Puts the first token, "ct-1", in the preferences as well as in the route's arguments, because
  // the new code has to replace it in both places.
  window.container().read(authServiceProvider)->savePendingDeviceChallenge("ada@example.com", "U-1", "ct-1");
  window.go("/device-challenge", DeviceChallengeArgs{DeviceChallengeResponse{"ct-1", "U-1", "a***", 3, 1},
                                                     "ada@example.com", std::nullopt});
  auto& screen = window.screen<DeviceChallengeScreen>();
  screen.resendButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return screen.challengeToken() == "ct-2"; }));
  EXPECT_EQ(window.notices(), std::vector<std::string>{window.texts().commonNotificationCodeResent()});
  // The stored token must follow the one on the screen. If it stayed "ct-1", a restart would
  // resume with a challenge that has been replaced.
  EXPECT_EQ(pending(window, kPendingVerifyChallengeTokenKey), std::optional<std::string>("ct-2"));
  screen.code()->setText("111111");
  window.settle();
  screen.verifyButton().clicked();
  // The notice about the new code is the first of the two, so the count must reach 2 before the
  // refusal can be read with back().
  ASSERT_TRUE(window.waitFor([&] { return window.notices().size() == 2; }));
  const auto sent = bodiesTo(service, "/api/v1/auth/verify-device-challenge");
  ASSERT_EQ(sent.size(), 1u);
  // The code is sent with the replacement token, not with the "ct-1" that the screen was opened
  // with.
  EXPECT_EQ(sent[0]["challenge_token"], "ct-2");
  EXPECT_EQ(sent[0]["code"], "111111");
  EXPECT_EQ(window.notices().back(), window.texts().authErrorInvalidCode());

  // The title bar's back of the wide window does what the page's hidden back button does.
  ASSERT_TRUE(widgets::runHiddenPageBackAction());
  window.settle();
  EXPECT_EQ(window.location(), "/login");
  EXPECT_FALSE(pending(window, kPendingVerifyTypeKey)) << "a restart opens the sign-in screen";
}

}  // namespace
}  // namespace velmora::auth
