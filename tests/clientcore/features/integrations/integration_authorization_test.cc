/*
 * Checks how a sign-in is handed to the browser and how its code comes back, without a window or a
 * service. The first tests fix which addresses, states and return codes are accepted. The later
 * ones run runIntegrationAuthorization with the recording steps of Flow: the address and state are
 * checked, the browser is asked, the dialog waits if the screen is still shown, and a code leads
 * to the completion. Each stage can end the run, so the tests count which steps were reached as
 * well as the result. The dialog's notifier must be disposed however the run ends, even when its
 * task is torn down midway.
 */
#include "clientcore/features/integrations/state/integration_authorization.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

// A state of the accepted length, 43 characters. It is defined before kUrl, which is built from
// it: within one file such constants are initialized from top to bottom.
const std::string kState(43, 'S');
const std::string kUrl = "https://accounts.example.com/o/oauth2/auth?state=" + kState;

// The texts are looked up once and kept by the static pointer, so references to them stay valid
// for tasks that outlast the call.
std::shared_ptr<const AppLocalizations> english() {
  static const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return texts;
}

TEST(IntegrationAuthorization, TakesOnlyHttpsUrlsWithAHost) {
  struct Case {
    std::string url;
    bool taken;
  };
  // The scheme matches in either case, and a port, path, query or fragment is fine, but a host
  // must be present. The last row gives its length explicitly to keep the NUL and what follows it;
  // built from the bare literal, the string would stop after the host and look like an ordinary
  // https address.
  for (const Case& c : std::vector<Case>{{"https://accounts.example.com/auth", true},
                                         {"HTTPS://login.example.com", true},
                                         {"https://example.com:8443/a?b=c#d", true},
                                         {"http://accounts.example.com/auth", false},
                                         {"https:///no-host", false},
                                         {"https:", false},
                                         {"javascript:alert(1)", false},
                                         {"velmora://app/settings", false},
                                         {"/relative/path", false},
                                         {"accounts.example.com", false},
                                         {"", false},
                                         {std::string("https://a.example\0.evil", 24), false}}) {
    EXPECT_EQ(integrations::isIntegrationAuthorizationUrl(c.url), c.taken) << c.url;
  }
}

TEST(IntegrationAuthorization, StatesAreFortyThreeUrlSafeBase64Characters) {
  struct Case {
    std::string state;
    bool taken;
  };
  // The second row mixes in the URL-safe characters and adds up to 21 + 6 + 16 = 43. The rows
  // ending in +, / or = also have 43 characters, so only the last one can be the reason for
  // refusal. The é takes two bytes in UTF-8, which makes 41 + 2 = 43 bytes, so a length check
  // alone would let it through.
  for (const Case& c : std::vector<Case>{{kState, true},
                                         {std::string(21, 'a') + "-_09AZ" + std::string(16, 'z'), true},
                                         {std::string(42, 'a'), false},
                                         {std::string(44, 'a'), false},
                                         {std::string(42, 'a') + "+", false},
                                         {std::string(42, 'a') + "/", false},
                                         {std::string(42, 'a') + "=", false},
                                         {std::string(41, 'a') + "é", false},
                                         {"", false}}) {
    EXPECT_EQ(integrations::isIntegrationState(c.state), c.taken) << c.state;
  }
}

TEST(IntegrationAuthorization, ReturnCodesAreSixteenBase32CharactersOnceTrimmedAndUpperCased) {
  struct Case {
    std::string typed;
    std::string code;
    bool taken;
  };
  // Base32 uses A to Z and 2 to 7, so 0, 1, 8 and 9 are refused at the right length. Two rows are
  // one character short and one too long. The row with an inner space has 16 characters counting
  // the space: trimming works on the ends only, so the space stays and the code is refused.
  for (const Case& c : std::vector<Case>{{"ABCDEFGHIJKLMN23", "ABCDEFGHIJKLMN23", true},
                                         {"  abcdefghijklmn23 \t", "ABCDEFGHIJKLMN23", true},
                                         {"ABCDEFGHIJKLMN20", "ABCDEFGHIJKLMN20", false},
                                         {"ABCDEFGHIJKLMN21", "ABCDEFGHIJKLMN21", false},
                                         {"ABCDEFGHIJKLMN28", "ABCDEFGHIJKLMN28", false},
                                         {"ABCDEFGHIJKLMN29", "ABCDEFGHIJKLMN29", false},
                                         {"ABCDEFGHIJKLMN2", "ABCDEFGHIJKLMN2", false},
                                         {"ABCDEFGHIJKLMN234", "ABCDEFGHIJKLMN234", false},
                                         {"ABCDEFG IJKLMN23", "ABCDEFG IJKLMN23", false},
                                         {"", "", false}}) {
    // Normalizing never rejects: a wrong code comes back trimmed and upper-cased, and the check
    // that follows decides. Calling the check on raw input would refuse the lower-case row.
    EXPECT_EQ(integrations::normalizedReturnCode(c.typed), c.code) << c.typed;
    EXPECT_EQ(integrations::isIntegrationReturnCode(integrations::normalizedReturnCode(c.typed)), c.taken)
        << c.typed;
  }
}

// The hand-off with steps that record what happened: a browser that opens or not, a dialog that answers
// with a code or none, and a completion that succeeds or fails.
struct Flow {
  IntegrationReturn returns{"app.example.com"};
  std::vector<std::string> opened;
  std::vector<std::pair<std::string, std::string>> completed;
  bool browserOpens = true;
  // Answers whether the screen that began the sign-in is still there once the browser has been
  // asked.
  bool shown = true;
  // What the dialog returns; unset plays a dialog closed without a code.
  std::optional<std::string> typed;
  bool completionFails = false;
  // What the dialog saw: whether a return link for the state reached it while it was open.
  bool pendingWhileAsked = false;
  // Stays null if the dialog is never reached. Holding the notifier here also keeps it alive after
  // the run, so a test can ask whether it was disposed.
  std::shared_ptr<IntegrationReturnNotifier> asked;

  // The steps capture this Flow by pointer, so it must outlive the run that uses them.
  integrations::IntegrationAuthorizationSteps steps() {
    return {.returns = returns,
            .openInBrowser = [this](std::string url) -> engine::Task<bool> {
              // Recorded before the answer, so a browser that fails to open still counts as asked.
              opened.push_back(url);
              co_return browserOpens;
            },
            .stillShown = [this] { return shown; },
            .askForCode = [this](std::shared_ptr<IntegrationReturnNotifier> pending)
                -> engine::Task<std::optional<std::string>> {
              asked = pending;
              // The return link of the pending state reaches the notifier the dialog holds.
              pendingWhileAsked =
                  returns.receive("velmora://app/settings/integration-return.html#state=" + kState +
                                  "&code=ABCDEFGHIJKLMN23") &&
                  pending->value() == "ABCDEFGHIJKLMN23";
              co_return typed;
            },
            .complete = [this](std::string state, std::string code) -> engine::Task<void> {
              // Recorded before the throw, so a failing completion still counts as one attempt.
              completed.emplace_back(state, code);
              if (completionFails) throw std::runtime_error("completion failed");
              co_return;
            }};
  }
};

// Turns each ending into one string that a table can compare: the returned flag, the message of a
// UserFacingException, or what() of another exception such as the runtime_error from the failing
// completion.
std::string outcomeOf(Flow& flow, const std::string& url, const std::string& state) {
  try {
    return runUntilDone(integrations::runIntegrationAuthorization(*english(), flow.steps(), url, state))
               ? "true"
               : "false";
  } catch (const UserFacingException& error) {
    return error.message();
  } catch (const std::exception& error) {
    return error.what();
  }
}

TEST(IntegrationAuthorization, TheHandOffInEachOutcome) {
  struct Case {
    const char* name;
    std::string url;
    std::string state;
    bool browserOpens;
    bool shown;
    std::optional<std::string> typed;
    bool completionFails;
    std::string outcome;
    bool browserAsked;
    bool completionAsked;
  };
  const std::string refused = "Couldn’t open sign-in. Try again.";
  // The rows with a bad address or state type "X", which is never read, because those runs end
  // before the browser is asked.
  const std::vector<Case> cases{
      {"a code completes the sign-in", kUrl, kState, true, true, "ABCDEFGHIJKLMN23", false, "true", true,
       true},
      {"closing the dialog without a code", kUrl, kState, true, true, std::nullopt, false, "false", true,
       false},
      {"the screen went before the dialog", kUrl, kState, true, false, "ABCDEFGHIJKLMN23", false, "false",
       true, false},
      {"a browser that cannot open", kUrl, kState, false, true, "ABCDEFGHIJKLMN23", false,
       "Couldn’t open your browser. Try again.", true, false},
      {"a failed completion passes its error on", kUrl, kState, true, true, "ABCDEFGHIJKLMN23", true,
       "completion failed", true, true},
      {"a plain http URL", "http://accounts.example.com/auth", kState, true, true, "X", false, refused, false,
       false},
      {"a URL without host", "https:///auth", kState, true, true, "X", false, refused, false, false},
      {"a state of 42 characters", kUrl, std::string(42, 'S'), true, true, "X", false, refused, false, false},
      {"a state of 44 characters", kUrl, std::string(44, 'S'), true, true, "X", false, refused, false, false},
      {"a state with a plus", kUrl, std::string(42, 'S') + "+", true, true, "X", false, refused, false,
       false},
      {"a state with a slash", kUrl, std::string(42, 'S') + "/", true, true, "X", false, refused, false,
       false},
      {"no state at all", kUrl, "", true, true, "X", false, refused, false, false},
  };
  for (const Case& c : cases) {
    // A new Flow for each case starts the recorded lists empty, so the sizes below are exact
    // counts.
    Flow flow;
    flow.browserOpens = c.browserOpens;
    flow.shown = c.shown;
    flow.typed = c.typed;
    flow.completionFails = c.completionFails;
    EXPECT_EQ(outcomeOf(flow, c.url, c.state), c.outcome) << c.name;
    EXPECT_EQ(flow.opened.size(), c.browserAsked ? 1u : 0u) << c.name;
    EXPECT_EQ(flow.completed.size(), c.completionAsked ? 1u : 0u) << c.name;
    if (c.completionAsked) {
      // Reading typed here needs a value: the two rows that expect a completion both set one.
      EXPECT_EQ(flow.completed[0], std::make_pair(c.state, *c.typed)) << c.name;
    }
    // The dialog opens only after the browser was asked, did open, and the screen is still there.
    // For the screen that went away this gives true, true, false, so asked must remain null.
    const bool dialogShown = c.browserAsked && c.browserOpens && c.shown;
    EXPECT_EQ(flow.asked != nullptr, dialogShown) << c.name;
    if (dialogShown) {
      EXPECT_TRUE(flow.pendingWhileAsked) << c.name;
      // However the flow ended, its pending return is gone: a later return link reaches nobody.
      EXPECT_TRUE(flow.asked->disposed()) << c.name;
    }
  }
}

TEST(IntegrationAuthorization, AFlowTornDownWhileTheDialogWaitsRemovesItsPendingReturn) {
  Flow flow;
  std::shared_ptr<IntegrationReturnNotifier> held;
  integrations::IntegrationAuthorizationSteps steps = flow.steps();
  // Replaces the dialog with one that stays open for an hour, which leaves the run suspended at
  // that step until its owner goes.
  steps.askForCode =
      [&held](
          std::shared_ptr<IntegrationReturnNotifier> pending) -> engine::Task<std::optional<std::string>> {
    held = pending;
    co_await engine::sleepFor(std::chrono::hours(1));
    co_return std::nullopt;
  };
  {
    engine::AliveToken owner;
    // The lambda captures nothing and gets the steps by value, so they live in the coroutine's own
    // frame after this statement ends.
    engine::spawn(
        [](const AppLocalizations& texts,
           integrations::IntegrationAuthorizationSteps s) -> engine::Task<void> {
          (void)co_await integrations::runIntegrationAuthorization(texts, std::move(s), kUrl, kState);
        }(*english(), std::move(steps)),
        owner, "hand-off");
    // The run must be waiting in the dialog before the owner goes; otherwise the teardown would
    // not exercise this stage.
    ASSERT_TRUE(runMainLoopUntil([&] { return held != nullptr; }));
    EXPECT_FALSE(held->disposed());
  }
  // Leaving the block destroyed the owner and with it the suspended task. The dialog never
  // answered, so the disposal can only come from that teardown.
  EXPECT_TRUE(held->disposed());
}

}  // namespace
}  // namespace velmora::testing
