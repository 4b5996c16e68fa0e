/*
 * Runs the whole browser hand-off in a test window: the real dialog, a recording launcher and a
 * fake service for the completion request. start() spawns authorizeIntegration and returns a
 * shared Outcome, which the task fills when it ends. In between, a test acts as the user through
 * dialog(), or as the browser by passing a return link to returns. Both routes must lead to one
 * completion request with the same state and code, while closing the dialog leads to none.
 */
#include <string>
#include <vector>

#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/features/integrations/widgets/authorization_return_dialog.h"
#include "clientcore/features/integrations/widgets/integration_authorization_handoff.h"
#include "tests/clientcore/core/views/domain_view_test.h"

namespace velmora::testing {
namespace {

using integrations::AuthorizationReturnDialog;

// 21 + 2 + 20 = 43 characters, with both URL-safe signs and both letter cases, so the state has to
// pass through the link and the request unchanged.
const std::string kState = std::string(21, 'S') + "-_" + std::string(20, 's');
const std::string kUrl = "https://accounts.example.com/o/oauth2/auth?state=" + kState;
const std::string kCode = "ABCDEFGHIJKLMN23";

// Builds the link the browser would open. State and code travel in the fragment, and neither is
// escaped, as their characters need no escaping there.
std::string returnLink(const std::string& state, const std::string& code) {
  return "velmora://app/settings/integration-return.html#state=" + state + "&code=" + code;
}

class IntegrationHandoffTest : public DomainViewTest {
 protected:
  // The handler reads completionStatus when a request arrives, so a test can change it after
  // construction and before the completion.
  IntegrationHandoffTest() {
    service.onPost("/api/v1/me/integrations/oauth/complete",
                   [this](const RecordedRequest&, FakeReply& reply) {
                     reply.json(nlohmann::json::object(), completionStatus);
                   });
  }

  struct Outcome {
    bool done = false;
    std::string value;  // "true", "false" or the failure's message
  };

  // The outcome is shared between test and task, and the other arguments go into the coroutine by
  // value, so nothing refers to this function's locals once it returns. The launcher is taken at
  // the time of the call, so a test that replaces it must do so first.
  std::shared_ptr<Outcome> start(std::string url = kUrl, std::string state = kState) {
    auto outcome = std::make_shared<Outcome>();
    integrations::IntegrationHandoff handoff{
        .modal = window.context(), .api = api, .returns = returns, .launcher = launcher};
    engine::spawn(
        [](integrations::IntegrationHandoff h, std::string u, std::string s,
           std::shared_ptr<Outcome> out) -> engine::Task<void> {
          try {
            out->value =
                co_await integrations::authorizeIntegration(h, std::move(u), std::move(s)) ? "true" : "false";
          } catch (const UserFacingException& error) {
            out->value = error.message();
          } catch (const engine::http::HttpError& error) {
            // An HTTP failure becomes "http " and its status, for example "http 500", with 0 where
            // there was no status.
            out->value = "http " + std::to_string(error.statusCode().value_or(0));
          }
          out->done = true;
        }(handoff, std::move(url), std::move(state), outcome),
        "hand-off");
    return outcome;
  }

  // Looks in the topmost modal alone, so it returns null while another dialog covers this one. A
  // test that covers it keeps the pointer from before.
  AuthorizationReturnDialog* dialog() {
    Gtk::Widget* layer = window.topModal();
    if (!layer) return nullptr;
    const auto found = findAllOf<AuthorizationReturnDialog>(*layer);
    return found.empty() ? nullptr : found.front();
  }

  // Takes the bodies of all recorded requests whatever their path, so an exact comparison also
  // shows that no other request was sent.
  std::vector<nlohmann::json> completions() const {
    std::vector<nlohmann::json> out;
    for (const auto& request : service.requests()) out.push_back(request.json());
    return out;
  }

  IntegrationReturn returns{"app.example.com"};
  int completionStatus = 200;
};

TEST_F(IntegrationHandoffTest, ATypedCodeCompletesTheSignInOnceItIsTrimmedAndUpperCased) {
  auto outcome = start();
  AuthorizationReturnDialog* open = dialog();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(launcher->launched(), std::vector<std::string>{kUrl});
  EXPECT_TRUE(shows(*open, "Finish in your browser"));
  EXPECT_TRUE(shows(*open, texts->settingsIntegrationsCompleteSigninInBrowser()));
  // Its buttons stand below its scrolling texts, in the dialog's panel.
  EXPECT_TRUE(shows(*window.topModal(), "Not now"));

  struct Case {
    std::string typed;
    bool done;
  };
  // The order matters: each row overwrites the field, and the one valid code comes last so that it
  // is still there for the click below.
  for (const Case& c : std::vector<Case>{{"ABCDEFGHIJKLMN20", false},
                                         {"ABCDEFGHIJKLMN21", false},
                                         {"ABCDEFGHIJKLMN28", false},
                                         {"ABCDEFGHIJKLMN29", false},
                                         {"abcdefghijklmn2", false},
                                         {"  abcdefghijklmn23 ", true}}) {
    open->codeField().entry()->set_text(c.typed);
    EXPECT_EQ(open->doneButton().get_sensitive(), c.done) << c.typed;
  }
  // The field holds lower-case letters and spaces, while the dialog hands out the normalized code,
  // which is also what the request must carry.
  EXPECT_EQ(open->typedCode(), kCode);
  open->doneButton().clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome->done; }));
  EXPECT_EQ(outcome->value, "true");
  EXPECT_EQ(completions(), std::vector<nlohmann::json>{nlohmann::json({{"state", kState}, {"code", kCode}})});
  EXPECT_TRUE(window.router().rootNavigator().dialogs().empty());
}

TEST_F(IntegrationHandoffTest, TheReturnLinkClosesTheDialogWithoutTyping) {
  auto outcome = start();
  ASSERT_NE(dialog(), nullptr);
  // A link for another state is consumed and ignored.
  EXPECT_TRUE(returns.receive(returnLink(std::string(43, 'x'), kCode)));
  window.settle();
  EXPECT_NE(dialog(), nullptr);
  // The earlier link had a well-formed state of 43 characters and failed to match; this one
  // differs in its state alone and finishes the sign-in.
  EXPECT_TRUE(returns.receive(returnLink(kState, kCode)));
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome->done; }));
  EXPECT_EQ(outcome->value, "true");
  EXPECT_EQ(completions().size(), 1u);
}

TEST_F(IntegrationHandoffTest, ACoveredDialogDoesNotCloseUnderTheModalAboveIt) {
  auto outcome = start();
  AuthorizationReturnDialog* open = dialog();
  ASSERT_NE(open, nullptr);
  // Puts a confirmation on top. The hand-off dialog is now second, and a link arriving in this
  // position must not close it.
  auto above = testing::await(widgets::showAppConfirmDialog(
      window.context(), {.title = "Leave?", .message = "Really?", .confirmLabel = "Leave"}));
  window.settle();
  // The link is accepted by returns even though the dialog can't act on it yet.
  EXPECT_TRUE(returns.receive(returnLink(kState, kCode)));
  window.settle();
  EXPECT_FALSE(open->finished());
  EXPECT_EQ(window.router().rootNavigator().dialogs().size(), 2u);
  // Takes the confirmation off the top; the hand-off dialog is still open below.
  window.router().rootNavigator().pop();
  ASSERT_TRUE(runMainLoopUntil([&] { return above->done; }));
  open->codeField().entry()->set_text(kCode);
  open->doneButton().clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome->done; }));
  EXPECT_EQ(outcome->value, "true");
  // Exactly one request, although a code arrived both by link and by typing.
  EXPECT_EQ(completions().size(), 1u);
}

TEST_F(IntegrationHandoffTest, AReturnLinkThatCameBeforeTheDialogIsTakenOnItsFirstFrame) {
  // The browser hands the code back before the dialog is on screen.
  launcher->onLaunch([this](const std::string&) { returns.receive(returnLink(kState, kCode)); });
  // The link arrives inside the launch call, so this works only if the hand-off registers its
  // state before asking for the browser. No check for the dialog follows, since it may close as
  // soon as it appears.
  auto outcome = start();
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome->done; }));
  EXPECT_EQ(outcome->value, "true");
  EXPECT_EQ(completions(), std::vector<nlohmann::json>{nlohmann::json({{"state", kState}, {"code", kCode}})});
}

TEST_F(IntegrationHandoffTest, ClosingWithoutACodeEndsItAndALaterLinkDoesNothing) {
  auto outcome = start();
  AuthorizationReturnDialog* open = dialog();
  ASSERT_NE(open, nullptr);
  open->dismissButton().clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome->done; }));
  EXPECT_EQ(outcome->value, "false");
  // With the hand-off over, the link is still consumed, but it must not start a completion.
  EXPECT_TRUE(returns.receive(returnLink(kState, kCode)));
  window.settle();
  EXPECT_TRUE(completions().empty());

  // Escape closes it the same way.
  auto again = start();
  ASSERT_NE(dialog(), nullptr);
  pressKey(window.window(), GDK_KEY_Escape);
  ASSERT_TRUE(runMainLoopUntil([&] { return again->done; }));
  EXPECT_EQ(again->value, "false");
  EXPECT_TRUE(completions().empty());
}

TEST_F(IntegrationHandoffTest, RefusalsAndFailures) {
  struct Case {
    const char* name;
    std::string url;
    std::string state;
    bool browserFails;
    int completion;
    std::string outcome;
    std::size_t launched;
  };
  const std::string refused = "Couldn’t open sign-in. Try again.";
  // Dropping the first character of kState leaves 42 characters, and adding one makes 44. Dropping
  // one and adding + or / gives 43 again, so those rows fail on the character and not on the
  // length.
  const std::vector<Case> cases{
      {"an http URL", "http://accounts.example.com/auth", kState, false, 200, refused, 0},
      {"a URL without host", "https:///auth", kState, false, 200, refused, 0},
      {"a state of 42 characters", kUrl, kState.substr(1), false, 200, refused, 0},
      {"a state of 44 characters", kUrl, kState + "x", false, 200, refused, 0},
      {"a state with a plus", kUrl, kState.substr(1) + "+", false, 200, refused, 0},
      {"a state with a slash", kUrl, kState.substr(1) + "/", false, 200, refused, 0},
      {"no browser", kUrl, kState, true, 200, "Couldn’t open your browser. Try again.", 1},
      {"a failed completion", kUrl, kState, false, 500, "http 500", 1},
  };
  for (const Case& c : cases) {
    // A new launcher for each case starts the launch count at zero. It has to be in place before
    // start(), which hands the current one to the task.
    launcher = std::make_shared<RecordingUrlLauncher>();
    launcher->failLaunchesWith(c.browserFails ? std::optional<std::string>("no browser") : std::nullopt);
    completionStatus = c.completion;
    auto outcome = start(c.url, c.state);
    // Only the "http 500" row gets as far as the dialog and needs a code; the others end before it
    // opens.
    if (c.outcome.starts_with("http")) {
      AuthorizationReturnDialog* open = dialog();
      ASSERT_NE(open, nullptr) << c.name;
      open->codeField().entry()->set_text(kCode);
      open->doneButton().clicked();
    }
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome->done; })) << c.name;
    EXPECT_EQ(outcome->value, c.outcome) << c.name;
    // A launch that fails is still counted, which is why the row without a browser expects 1.
    EXPECT_EQ(launcher->launched().size(), c.launched) << c.name;
    EXPECT_TRUE(window.router().rootNavigator().dialogs().empty()) << c.name;
  }
}

}  // namespace
}  // namespace velmora::testing
