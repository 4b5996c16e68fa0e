// Where the cursor starts on the sign-in screens, and what the sign-in screen says after a session was ended
// here: in a real window on the app's router against the fake service, each form focuses its first field when
// it is shown (never its back button); a forced sign-out from a signed-in page (token version behind, refresh
// refused, token revoked, e-mail changed) lands on the sign-in screen with a notice of why and the ended
// session's e-mail filled in (the cursor in the password), but for a change of address, whose new address the
// user types; a sign-out the user asked for has neither. Pictures of the notice go to
// build/screenshots/keys/.

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_challenge_args.h"
#include "clientcore/core/navigation/route_extra.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/auth/login_screen.h"
#include "tests/clientcore/features/auth/sign_in_window.h"

namespace velmora::auth {
namespace {

using testing::FakeService;
using testing::SignInWindow;

std::string focusName(SignInWindow& window) {
  Gtk::Widget* focus = window.window().get_focus();
  return focus ? std::string(focus->get_name()) : std::string("(nothing)");
}

TEST(SignInFocus, EachFormFocusesItsFirstFieldWhenShown) {
  struct Case {
    std::string location;
    std::any extra;
    bool pushed;  // over the sign-in screen, as the sign-in screen opens it
    std::string field;
  };
  const DeviceChallengeArgs challenge{DeviceChallengeResponse{"ct-1", "U-1", "a***", 3, 1}, "ada@example.com",
                                      std::nullopt};
  const std::vector<Case> cases = {
      {"/login", {}, false, "auth.login.email"},
      {"/signup", {}, true, "auth.signup.name"},
      {"/forgot-password", std::string("ada@example.com"), true, "auth.forgot.email"},
      {"/reset-password", std::string("ada@example.com"), false, "auth.reset.code"},
      {"/verify", std::string("ada@example.com"), false, "auth.verify.code"},
      {"/mfa-verify", RouteExtraMap{{"challenge_token", std::string("mfa-ct")}}, true, "mfa_totp"},
      {"/device-challenge", challenge, false, "auth.device_challenge.code"},
  };
  for (const int width : {1280, 420}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.location + " at " + std::to_string(width));
      FakeService service;
      SignInWindow window(service, width);
      if (c.pushed) {
        window.go("/login");
        window.router().push(c.location, c.extra);
        window.settle();
      } else {
        window.go(c.location, c.extra);
      }
      ASSERT_EQ(window.router().state().path(), c.location);
      EXPECT_EQ(focusName(window), c.field);
    }
  }
}

TEST(SignInFocus, AFilledInEmailLeavesTheCursorInThePassword) {
  FakeService service;
  SignInWindow window(service);
  window.go("/login", std::string("ada@example.com"));
  EXPECT_EQ(focusName(window), "auth.login.password");
}

// A signed-in page of the app's table, a session on it, and the account service ending that session.
struct SignedOutCase {
  const char* what;
  std::string reason;  // empty: the user signs out
  std::string from;
  std::string notice;  // empty: none
  bool keepsEmail;     // the e-mail field holds the ended session's address
};

void endSession(SignInWindow& window, const SignedOutCase& c) {
  std::shared_ptr<AuthService> auth = window.container().read(authServiceProvider);
  if (c.reason.empty()) {
    testing::runUntilDone(auth->logout());
    window.router().go("/login");
  } else {
    testing::runUntilDone(auth->forceLogout(c.reason));
  }
}

constexpr const char* kSessionEmail = "ada@example.com";

TEST(SignInFocus, AForcedSignOutTellsWhyAndKeepsTheAccountsEmail) {
  const auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const std::string revoked = texts->authErrorTokenRevoked();
  const std::vector<SignedOutCase> cases = {
      {"the token version moved on", "token_version_mismatch", "/settings/devices", revoked, true},
      {"the refresh was refused", "refresh_rejected_401", "/job/J-7", texts->authErrorInvalidToken(), true},
      {"the refresh was forbidden", "refresh_rejected_403", "/actions", texts->authErrorInvalidToken(), true},
      {"the session was revoked", "sse_token_revoked:admin", "/profile", revoked, true},
      {"the e-mail address changed", "email_changed", "/settings/security", revoked, false},
      {"ended on the start-up screen, told on the sign-in screen", "refresh_rejected_401", "/splash",
       texts->authErrorInvalidToken(), true},
      {"a sign-out the user asked for", "", "/settings", "", false},
      {"a reason of no known cause", "something_else", "/settings", "", false},
  };
  for (const SignedOutCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeService service;
    SignInWindow window(service);
    window.session().set(true);
    window.container().read(preferencesProvider)->setString(AuthTokens::kEmailKey, kSessionEmail);
    window.go(c.from);
    endSession(window, c);
    window.settle();
    if (window.location() != "/login") window.go("/login");  // the start-up screen sends the user on
    LoginScreen& login = window.screen<LoginScreen>();
    if (c.notice.empty()) {
      EXPECT_EQ(login.signedOutNotice(), nullptr);
    } else {
      ASSERT_NE(login.signedOutNotice(), nullptr);
      EXPECT_EQ(login.signedOutNotice()->text().get_text(), c.notice);
      EXPECT_TRUE(testing::reallyVisible(*login.signedOutNotice()));
    }
    ASSERT_NE(login.fields().emailField().field().entry(), nullptr);
    EXPECT_EQ(login.fields().emailField().field().entry()->get_text(), c.keepsEmail ? kSessionEmail : "");
    EXPECT_EQ(focusName(window), c.keepsEmail ? "auth.login.password" : "auth.login.email");
    // Told once: the next sign-in screen starts plain.
    window.go("/signup");
    window.go("/login");
    EXPECT_EQ(window.screen<LoginScreen>().signedOutNotice(), nullptr);
  }
}

TEST(SignInFocus, PicturesOfTheSignedOutNotice) {
  const struct {
    const char* tag;
    theme::ThemeMode mode;
    int width;
    const char* name;
  } pictures[] = {
      {"en", theme::ThemeMode::light, 1280, "signed-out-wide-light"},
      {"en", theme::ThemeMode::dark, 1280, "signed-out-wide-dark"},
      {"en", theme::ThemeMode::light, 420, "signed-out-compact-light"},
      {"en", theme::ThemeMode::dark, 420, "signed-out-compact-dark"},
      {"ar", theme::ThemeMode::light, 1280, "signed-out-ar-wide-light"},
      {"ar", theme::ThemeMode::dark, 420, "signed-out-ar-compact-dark"},
      {"ja", theme::ThemeMode::light, 1280, "signed-out-ja-wide-light"},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    widgets::applyTextDirection(i18n::parseLocaleTag(picture.tag));
    FakeService service;
    SignInWindow window(service, picture.width, picture.mode, {}, picture.tag);
    window.session().set(true);
    window.container().read(preferencesProvider)->setString(AuthTokens::kEmailKey, kSessionEmail);
    window.go("/settings");
    testing::runUntilDone(
        window.container().read(authServiceProvider)->forceLogout("token_version_mismatch"));
    window.settle();
    ASSERT_EQ(window.location(), "/login");
    ASSERT_NE(window.screen<LoginScreen>().signedOutNotice(), nullptr);
    EXPECT_EQ(window.screen<LoginScreen>().signedOutNotice()->text().get_text(),
              window.texts().authErrorTokenRevoked());
    window.screenshot(picture.name, "keys");
  }
  widgets::applyTextDirection(i18n::parseLocaleTag("en"));
}

}  // namespace
}  // namespace velmora::auth
