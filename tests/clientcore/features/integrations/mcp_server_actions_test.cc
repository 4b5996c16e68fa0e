// The tool servers' actions as McpServerActionsNotifier runs them, without a display, against the fake
// service through the real ApiClient: each names its server while it runs and lands with the servers
// reloaded, also when the screen that started it went meanwhile; a refused one keeps the listed server as it
// was and its failure beside it.

#include "clientcore/features/integrations/state/mcp_server_actions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/errors/user_facing_exception.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/integrations/state/mcp_providers.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/http/http_error.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::integrations {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;

// Long enough for the tests to read the busy state, or end the screen, while a write's reply is
// still held back.
constexpr std::chrono::milliseconds kSlow{300};

using Action = std::function<engine::Task<void>(McpServerActionsNotifier&)>;

// One row drives both the landing test and the refused test, so a new action is covered by both
// once its row is added. The rows act on server m1, because the checks ask for that id.
struct ActionCase {
  const char* name;
  Action action;
  // The request the action sends, as "METHOD path".
  std::string request;
  // The landing test compares this with refreshingTools: the tools row expects
  // state().refreshingTools("m1") to be true, the others false.
  McpServerWork work;
  // How often the servers reload once it landed.
  int reloads = 1;
};

const std::vector<ActionCase>& actionCases() {
  static const std::vector<ActionCase> cases = {
      {"edit saved",
       [](McpServerActionsNotifier& n) -> engine::Task<void> {
         // An id in the first argument makes save a PUT on that server; std::nullopt in its place
         // makes it the POST that the creation test checks.
         engine::Task<std::optional<MCPServer>> saving = n.save(
             std::string("m1"), McpServerPayload{.name = "Docs 2", .url = "https://docs.example.com/mcp"});
         // The saved server is dropped because an Action gives no value; success or an exception
         // is what reaches start().
         co_await std::move(saving);
       },
       "PUT /api/v1/me/mcp-servers/m1", McpServerWork::saving},
      {"scopes saved",
       [](McpServerActionsNotifier& n) {
         // A plain function rather than a coroutine: it hands on the task of saveScopes, which the
         // caller then awaits.
         return n.saveScopes("m1", {"read", "write"});
       },
       "PUT /api/v1/me/mcp-servers/m1/scopes", McpServerWork::savingScopes},
      {"sign-in completed",
       [](McpServerActionsNotifier& n) -> engine::Task<void> {
         // This row overrides the default of one reload with two, so the landing test waits until
         // `loads` has risen by 2 before it goes on.
         engine::Task<bool> completing = n.completeSignIn("m1", "state-1", "ABCDEFGHIJKLMNOP");
         co_await std::move(completing);
       },
       "POST /api/v1/me/integrations/oauth/complete", McpServerWork::signingIn, 2},
      {"tools refreshed",
       [](McpServerActionsNotifier& n) -> engine::Task<void> {
         engine::Task<std::optional<std::size_t>> refreshing = n.refreshTools("m1");
         co_await std::move(refreshing);
       },
       "GET /api/v1/me/mcp-servers/m1/tools", McpServerWork::refreshingTools},
      {"removed", [](McpServerActionsNotifier& n) { return n.remove("m1"); },
       "DELETE /api/v1/me/mcp-servers/m1", McpServerWork::removing},
  };
  return cases;
}

// The handlers and the tests share three members: a test sets `status` before it starts an action,
// `sent` tells that the request arrived, and `loads` counts how often the server list was fetched.
class McpServerActionsTest : public testing::ApiClientTest {
 protected:
  McpServerActionsTest() {
    signIn();
    // Fetches of the list alone raise `loads`; the tools request goes through `write`, so
    // refreshing tools does not count as a reload by itself.
    service.onGet("/api/v1/me/mcp-servers", [this](const RecordedRequest&, FakeReply& reply) {
      ++loads;
      // json::array is spelled out so that the single server stays an element of a list.
      reply.json({{"servers", json::array({server()})}});
    });
    service.onGet("/api/v1/me/mcp-servers/:id",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(server()); });
    // The request is recorded on arrival and answered kSlow later, so a filled `sent` means the
    // action is under way and not yet landed.
    const auto write = [this](const RecordedRequest& request, FakeReply& reply) {
      sent.push_back(request.method + " " + request.path);
      reply.delay(kSlow);
      // `status` is read when the request arrives. With 500 the body is the error object, and the
      // action ends in the HttpError that the refused test expects.
      reply.json(status == 200 ? json(server()) : json{{"error", "refused"}}, status);
    };
    service.onPut("/api/v1/me/mcp-servers/:id", write);
    service.onPut("/api/v1/me/mcp-servers/:id/scopes", write);
    service.onGet("/api/v1/me/mcp-servers/:id/tools", write);
    service.onDelete("/api/v1/me/mcp-servers/:id", write);
    service.onPost("/api/v1/me/integrations/oauth/complete", write);
    // The servers and the actions' state, listened to as the integrations screen does.
    servers_ = wired.container.listen(
        mcpServersProvider, [](const auto&, const auto&) {}, true);
    // Kept in a member so that the watch outlives the constructor; the landing test resets it and
    // listens again for each case.
    actions_ = wired.container.listen(
        mcpServerActionsProvider, [](const auto&, const auto&) {}, true);
    // The first load has to be in before a test copies `loads` or listed(). EXPECT is used because
    // gtest's ASSERT macros return from the function, which does not compile in a constructor.
    EXPECT_TRUE(runMainLoopUntil([&] { return !listed().empty(); }));
  }

  // The list and a successful write answer with the same server, so a reload shows in `loads` and
  // not in the listed content.
  json server() const {
    return {
        {"server_id", "m1"}, {"name", "Docs"}, {"last_discovered_tools", json::array({{{"name", "t1"}}})}};
  }

  // Read from the container at each call instead of kept as a reference, so the landing test can
  // still ask for it after it has reset its watch.
  McpServerActionsNotifier& notifier() { return wired.container.read(mcpServerActionsProvider.notifier()); }

  // Starts the action as the screen does, owned by `screen`; its failure, or none, lands in `outcome`.
  void start(const Action& action, std::optional<std::exception_ptr>& outcome, engine::AliveToken& screen) {
    // The coroutine lambda captures nothing and takes all it needs as parameters, since those live
    // in its frame while captures would go with the temporary closure. `on` and `out` are
    // references: the caller's outcome must stay alive until the task is done or `screen` has
    // ended.
    engine::spawn(
        [](Action run, McpServerActionsNotifier& on,
           std::optional<std::exception_ptr>& out) -> engine::Task<void> {
          const auto acting = [&] { return run(on); };
          // settle turns an exception of the action into a value, so the line below runs after a
          // failure too.
          const engine::JobOutcome<void> acted = co_await engine::settle(acting);
          // Three states result: no value while the action runs, a null pointer after success, a
          // set pointer after a failure.
          out = acted.failed() ? acted.error() : nullptr;
        }(action, notifier(), outcome),
        screen, "action");
  }

  // Gives an empty list also while the provider has no value, which is why the constructor waits
  // for a non-empty one.
  std::vector<MCPServer> listed() {
    const engine::AsyncValue<std::vector<MCPServer>> value = wired.container.read(mcpServersProvider);
    return value.valueOrNull() ? *value.valueOrNull() : std::vector<MCPServer>{};
  }

  int status = 200;
  int loads = 0;
  std::vector<std::string> sent;
  engine::Subscription servers_;
  engine::Subscription actions_;
};

TEST_F(McpServerActionsTest, EachActionLandsWithTheServersReloadedAfterTheScreenWent) {
  for (const ActionCase& c : actionCases()) {
    SCOPED_TRACE(c.name);
    sent.clear();
    // The case before ended its watch, so each round listens anew, as a freshly opened screen
    // would.
    actions_ = wired.container.listen(
        mcpServerActionsProvider, [](const auto&, const auto&) {}, true);
    engine::AliveToken screen;
    std::optional<std::exception_ptr> outcome;
    start(c.action, outcome, screen);
    ASSERT_TRUE(runMainLoopUntil([&] { return !sent.empty(); }));
    EXPECT_EQ(sent[0], c.request);
    EXPECT_TRUE(notifier().state().busy("m1"));
    EXPECT_EQ(notifier().state().refreshingTools("m1"), c.work == McpServerWork::refreshingTools);
    // Taken while the reply is still held back, so the reloads that follow the landing are counted
    // from here.
    const int before = loads;
    // The screen goes while the request is on its way: its task and its watch end, the notifier's own work
    // does not.
    screen.end();
    actions_.reset();
    EXPECT_TRUE(runMainLoopUntil([&] { return loads == before + c.reloads; }))
        << "the servers reload after it landed";
    // Had the screen's task resumed, outcome would hold a null pointer or an error; still having
    // no value shows that it stopped at its await.
    EXPECT_FALSE(outcome.has_value()) << "nothing resumes the screen that went";
    // Runs what is still queued before this round's locals go and the next case starts counting.
    testing::drainMainLoop();
  }
}

TEST_F(McpServerActionsTest, ARefusedActionKeepsTheListedServerAndItsFailure) {
  // One token serves every case, because here the screen stays and each action is awaited to its
  // end.
  engine::AliveToken screen;
  status = 500;
  for (const ActionCase& c : actionCases()) {
    SCOPED_TRACE(c.name);
    sent.clear();
    const int before = loads;
    const std::vector<MCPServer> shown = listed();
    ASSERT_EQ(shown.size(), 1u);
    std::optional<std::exception_ptr> outcome;
    start(c.action, outcome, screen);
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
    // Checked before the rethrow, since std::rethrow_exception must not be given a null pointer.
    ASSERT_TRUE(*outcome);
    EXPECT_THROW(std::rethrow_exception(*outcome), engine::http::HttpError);
    const McpServerActionsState after = notifier().state();
    EXPECT_FALSE(after.busy("m1"));
    ASSERT_TRUE(after.failures.contains("m1"));
    // Two exception_ptr compare equal when they refer to the same exception object, so the state
    // holds the very failure the caller got.
    EXPECT_EQ(after.failures.at("m1"), *outcome) << "the failure stays beside its server";
    // Drained before comparing, so that a reload queued by the refused action would have been
    // counted.
    testing::drainMainLoop();
    EXPECT_EQ(loads, before) << "nothing changed, nothing reloads";
    EXPECT_EQ(listed(), shown);
  }
  // The next action on the server starts without the failure of the last one.
  status = 200;
  std::optional<std::exception_ptr> outcome;
  start([](McpServerActionsNotifier& n) { return n.remove("m1"); }, outcome, screen);
  // The wait ends while the reply is still held back, which shows that the old failure goes when
  // the new action starts and not when it succeeds.
  ASSERT_TRUE(runMainLoopUntil([&] { return !sent.empty() && notifier().state().busy("m1"); }));
  EXPECT_FALSE(notifier().state().failures.contains("m1"));
  ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
  EXPECT_FALSE(*outcome);
}

TEST_F(McpServerActionsTest, ANewServerCountsAsCreatingUntilTheServiceAnswers) {
  // The fixture has no route for creating, so this test adds one; it answers with m2, an id that
  // is not in the listed servers.
  service.onPost("/api/v1/me/mcp-servers", [this](const RecordedRequest& request, FakeReply& reply) {
    sent.push_back(request.method + " " + request.path);
    reply.delay(kSlow);
    reply.json({{"server_id", "m2"}, {"name", "Files"}, {"auth_mode", "oauth_bearer"}}, status);
  });
  engine::AliveToken screen;
  for (const int answer : {201, 400}) {
    SCOPED_TRACE(answer);
    status = answer;
    sent.clear();
    const int before = loads;
    std::optional<MCPServer> created;
    std::optional<std::exception_ptr> outcome;
    // `created` is captured by reference. The closure itself is copied into start()'s frame as
    // `run`, so the capture is still there when the coroutine resumes after its await.
    start(
        [&created](McpServerActionsNotifier& n) -> engine::Task<void> {
          engine::Task<std::optional<MCPServer>> saving =
              n.save(std::nullopt, McpServerPayload{.url = "https://x"});
          created = co_await std::move(saving);
        },
        outcome, screen);
    ASSERT_TRUE(runMainLoopUntil([&] { return !sent.empty(); }));
    // A server being created has no id yet, so it is counted in `creating` instead of being marked
    // busy under an id.
    EXPECT_EQ(notifier().state().creating, 1u);
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
    // Equal to a fresh state after 400 as well: there is no listed server to keep the failure
    // beside, so it reaches the caller through outcome and leaves nothing in the state.
    EXPECT_EQ(notifier().state(), McpServerActionsState{});
    if (answer == 201) {
      EXPECT_FALSE(*outcome);
      ASSERT_TRUE(created.has_value());
      EXPECT_EQ(created->serverId, "m2");
      EXPECT_TRUE(runMainLoopUntil([&] { return loads == before + 1; }));
    } else {
      EXPECT_TRUE(*outcome);
      testing::drainMainLoop();
      EXPECT_EQ(loads, before);
    }
  }
}

TEST_F(McpServerActionsTest, ASignInStartsWhereTheServiceSaysOrIsRefusedWithoutAnAddress) {
  struct Case {
    const char* name;
    json answer;
    std::optional<std::string> url;
  };
  // An authorize_url of the wrong type, here the number 7, ends in the same refusal as a missing
  // one, not in a parse error.
  const Case cases[] = {
      {"address and state",
       {{"authorize_url", "https://docs.example.com/o"}, {"state", "s1"}},
       "https://docs.example.com/o"},
      {"no address", {{"state", "s1"}}, std::nullopt},
      {"an address of another type", {{"authorize_url", 7}, {"state", "s1"}}, std::nullopt},
  };
  const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Registered again in each round, because the handler refers to this round's `c` and answers
    // with its body.
    service.onPost("/api/v1/me/mcp-servers/:id/oauth/start",
                   [&](const RecordedRequest&, FakeReply& reply) { reply.json(c.answer); });
    engine::Task<SignInStart> starting = notifier().startSignIn("m1", texts);
    // runUntilDone drives the main loop until the task has ended; through settle a refusal comes
    // back as an outcome and does not throw here.
    const engine::JobOutcome<SignInStart> started =
        testing::runUntilDone(engine::settle(std::move(starting)));
    if (c.url) {
      ASSERT_FALSE(started.failed());
      EXPECT_EQ(started.value().url, *c.url);
      EXPECT_EQ(started.value().state, "s1");
      EXPECT_FALSE(notifier().state().failures.contains("m1"));
    } else {
      ASSERT_TRUE(started.failed());
      try {
        // Rethrown so that the type can be told by catch: a UserFacingException carries the text
        // shown to the user, and another type is reported as a test failure instead of escaping.
        std::rethrow_exception(started.error());
      } catch (const UserFacingException& refused) {
        EXPECT_EQ(refused.message(), "Couldn’t open sign-in. Try again.");
      } catch (...) {
        ADD_FAILURE() << "another failure";
      }
      EXPECT_TRUE(notifier().state().failures.contains("m1"));
    }
    EXPECT_FALSE(notifier().state().busy("m1"));
  }
}

}  // namespace
}  // namespace velmora::integrations
