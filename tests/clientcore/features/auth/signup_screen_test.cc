// The sign-up screen in a real window against the fake service: the live checklist and the create button as
// a table of typed passwords, a sign-up that continues to the e-mail verification (and survives a restart as
// the pending verification), a refusal's message, and the way back.
#include "clientcore/features/auth/signup_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "clientcore/core/auth/pending_verification.h"
#include "clientcore/core/views/password_requirements.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/autofill_field.h"
#include "clientcore/features/auth/widgets/auth_layouts.h"
#include "tests/clientcore/features/auth/sign_in_window.h"

namespace velmora::auth {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;
using testing::SignInWindow;

void fill(SignupScreen& screen, const std::string& name, const std::string& email,
          const std::string& password) {
  screen.nameField().entry()->set_text(name);
  screen.emailField().field().entry()->set_text(email);
  screen.passwordField().field().entry()->set_text(password);
}

TEST(SignupScreen, TheChecklistAndTheButtonFollowEachKeystroke) {
  struct Case {
    std::string password;
    std::array<bool, 5> met;
  };
  const std::vector<Case> cases = {
      {"", {false, false, false, false, false}},     {"abcdef1#", {true, false, true, true, true}},
      {"Abcdef1x", {true, true, true, true, false}}, {"Ab1#x", {false, true, true, true, true}},
      {"Abcdef1'", {true, true, true, true, false}}, {"Abcdef1#", {true, true, true, true, true}},
  };
  FakeService service;
  SignInWindow window(service);
  window.go("/signup");
  SignupScreen& signup = window.screen<SignupScreen>();
  fill(signup, "Ada Lovelace", "ada@example.com", "");
  for (const Case& one : cases) {
    signup.passwordField().field().entry()->set_text(one.password);
    window.settle();
    bool all = true;
    for (int i = 0; i < widgets::PasswordRequirements::kRuleCount; ++i) {
      EXPECT_EQ(signup.requirements().rowMet(i), one.met[static_cast<std::size_t>(i)])
          << one.password << " rule " << i;
      all = all && one.met[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(signup.submitButton().get_sensitive(), all) << one.password;
  }
  // Everything met, but a name of spaces only keeps the button disabled.
  signup.nameField().entry()->set_text("   ");
  window.settle();
  EXPECT_FALSE(signup.submitButton().get_sensitive());
}

// Beside the hero panel an 800-px window holds the whole card, in a language of long words too: nothing of
// it waits below the fold. (On a page of its own the form scrolls.)
TEST(SignupScreen, TheWholeCardFitsAnEightHundredPixelWindow) {
  for (const std::string locale : {"en", "de"}) {
    for (const int width : {1280, 1920}) {
      SCOPED_TRACE(locale + " at " + std::to_string(width));
      FakeService service;
      SignInWindow window(service, width, theme::ThemeMode::light, {}, locale);
      window.go("/signup");
      window.settle();
      std::vector<AuthSplitLayout*> layouts = testing::findAllOf<AuthSplitLayout>(window.window());
      ASSERT_EQ(layouts.size(), 1u);
      Gtk::ScrolledWindow* scroller = layouts.front()->scroller();
      ASSERT_NE(scroller, nullptr);
      const Glib::RefPtr<Gtk::Adjustment> v = scroller->get_vadjustment();
      EXPECT_LE(v->get_upper(), v->get_page_size()) << "the form is " << v->get_upper() << " px high";
      if (locale == "en") window.screenshot("signup-800-" + std::to_string(width));
    }
  }
}

TEST(SignupScreen, ASignUpContinuesToTheVerificationWithTheTrimmedEmail) {
  FakeService service;
  service.onPost("/api/v1/auth/signup", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"message", "sent"}});
  });
  SignInWindow window(service);
  window.go("/login");
  window.router().push("/signup");
  SignupScreen& signup = window.screen<SignupScreen>();
  fill(signup, "  Ada Lovelace ", " ada@example.com  ", " Abcdef1# ");
  signup.submitButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return window.location() == "/verify"; })) << window.location();
  ASSERT_EQ(service.requests().size(), 1u);
  const nlohmann::json body = service.requests()[0].json();
  EXPECT_EQ(body["email"], "ada@example.com");
  EXPECT_EQ(body["name"], "Ada Lovelace");
  EXPECT_EQ(body["password"], " Abcdef1# ") << "the password is sent as typed";
  auto& preferences = *window.wired().preferences;
  EXPECT_EQ(preferences.getString(std::string(kPendingVerifyEmailKey)),
            std::optional<std::string>("ada@example.com"));
  EXPECT_EQ(preferences.getString(std::string(kPendingVerifyTypeKey)), std::optional<std::string>("email"));
}

TEST(SignupScreen, ARefusalShowsItsMessageAndBackReturnsToTheSignIn) {
  FakeService service;
  service.onPost("/api/v1/auth/signup", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"code", "email_exists"}}, 409);
  });
  SignInWindow window(service);
  window.go("/signup");
  SignupScreen& signup = window.screen<SignupScreen>();
  fill(signup, "Ada", "ada@example.com", "Abcdef1#");
  signup.submitButton().clicked();
  ASSERT_TRUE(window.waitFor([&] { return !window.notices().empty(); }));
  EXPECT_EQ(window.notices(), std::vector<std::string>{window.texts().authErrorEmailExists()});
  EXPECT_EQ(window.location(), "/signup");
  EXPECT_TRUE(signup.submitButton().get_sensitive());

  // The title bar's back of the wide window does what the page's hidden back button does.
  ASSERT_TRUE(widgets::runHiddenPageBackAction());
  window.settle();
  EXPECT_EQ(window.location(), "/login") << "reached directly, back goes to the sign-in";
}

}  // namespace
}  // namespace velmora::auth
