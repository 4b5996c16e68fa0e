// The receptionist feature's notifiers without a display, against the fake service through the real ApiClient
// of a container wired like the start-up's: the writes of the lists (a receptionist turned off from its row,
// an opt-out removed) as a table of answers, a second press while one is on its way, and the writes the
// editor and the lists run as their own work ending as they should after the screen that asked has gone.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/receptionist/state/inbound_agent_editor.h"
#include "clientcore/features/receptionist/state/inbound_agent_providers.h"
#include "clientcore/features/receptionist/state/receptionist_writes.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/subscription.h"
#include "tests/clientcore/core/api/api_test_fixture.h"

namespace velmora::receptionist {
namespace {

using nlohmann::json;
using testing::drainMainLoop;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;

// Long enough for a test to act while the write is still unanswered, such as pressing again or
// closing the screen.
constexpr std::chrono::milliseconds kSlow{300};

const AppLocalizations& texts() {
  // Built on the first call and kept until the process ends, so a save that outlives its test step
  // can still use the reference.
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  return *en;
}

class ReceptionistNotifiersTest : public testing::ApiClientTest {
 protected:
  // The handlers capture this and read stored, status and slow when a request arrives, so a test
  // can change them after construction. The members are initialised before this body runs,
  // although they are declared further down.
  ReceptionistNotifiersTest() {
    signIn();
    service.onGet("/api/v1/me/inbound-agents", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"agents", {{{"agent_id", "a1"}, {"enabled", true}}}}});
    });
    service.onGet("/api/v1/me/inbound-agents/a1",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(stored); });
    service.onPut("/api/v1/me/inbound-agents/a1", [this](const RecordedRequest& request, FakeReply& reply) {
      if (slow) reply.delay(kSlow);
      // The body replaces the stored record whatever status is answered, so a test can look here
      // for what was sent.
      stored = request.json();
      // The id is put back because the body has just replaced the whole record, and the answer and
      // later reads need it.
      stored["agent_id"] = "a1";
      reply.json(stored, status);
    });
    service.onPatch("/api/v1/me/inbound-agents/a1/enabled", [this](const RecordedRequest&, FakeReply& reply) {
      if (slow) reply.delay(kSlow);
      // The status decides the body as well, so setting it to 500 is enough to turn this write
      // into a failure.
      reply.json(status == 200 ? json::object() : json{{"error", "down"}}, status);
    });
    service.onGet("/api/v1/me/recording-optouts", [](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"entries", json::array()}});
    });
    service.onDelete("/api/v1/me/recording-optouts/:id", [this](const RecordedRequest&, FakeReply& reply) {
      if (slow) reply.delay(kSlow);
      reply.json(status == 200 ? json::object() : json{{"error", "down"}}, status);
    });
    // The lists as their screens hold them, so that a write that makes one stale shows as a new read.
    watching.push_back(wired.container.listen(
        inboundAgentsProvider, [](const auto&, const auto&) {}, true));
    watching.push_back(wired.container.listen(
        recordingOptOutsProvider, [](const auto&, const auto&) {}, true));
    // Both lists must have been read once before a test starts. Otherwise a late first read could
    // be mistaken for the new read that a write causes.
    EXPECT_TRUE(runMainLoopUntil([this] {
      return requestsTo("GET", "/api/v1/me/inbound-agents") == 1 &&
             requestsTo("GET", "/api/v1/me/recording-optouts") == 1;
    }));
  }

  // Counts since the fixture was built, by decoded path. A test that repeats a request therefore
  // notes the number first and compares with that.
  std::size_t requestsTo(const std::string& method, const std::string& path) const {
    std::size_t count = 0;
    // The combined comparison adds 0 or 1.
    for (const auto& request : service.requests()) count += request.method == method && request.path == path;
    return count;
  }

  // A notifier as its screen holds it: watched until the screen goes (stopWatching).
  template <typename Provider>
  auto& watched(const Provider& provider) {
    // The subscription is taken before the notifier is read, since it is what holds the notifier
    // while the test uses the returned reference.
    screen.push_back(wired.container.listen(
        provider, [](const auto&, const auto&) {}, true));
    return wired.container.read(provider.notifier());
  }
  // Ends only the screen's subscriptions. Those in watching stay, so a list that becomes stale is
  // still read again.
  void stopWatching() { screen.clear(); }

  json stored = {{"agent_id", "a1"}, {"enabled", false}, {"greeting", "Hello"}};
  int status = 200;
  bool slow = false;
  std::vector<engine::Subscription> watching;
  std::vector<engine::Subscription> screen;
};

// One write of the lists: how it is started, what it sends and which list it makes stale.
struct WriteCase {
  const char* name;
  std::function<engine::Task<bool>(ReceptionistWritesNotifier&)> start;
  // Asks about the one id this row writes, since the state keeps a set of ids for each kind of
  // write.
  std::function<bool(const ReceptionistWritesState&)> running;
  const char* method;
  // The decoded path, as the fake service records it, so the plus sign stands plain.
  const char* path;
  const char* list;
};

const WriteCase kWrites[] = {
    {"switch off", [](ReceptionistWritesNotifier& n) { return n.switchOff("a1"); },
     [](const ReceptionistWritesState& s) { return s.switchingOff.contains("a1"); }, "PATCH",
     "/api/v1/me/inbound-agents/a1/enabled", "/api/v1/me/inbound-agents"},
    {"remove opt-out", [](ReceptionistWritesNotifier& n) { return n.removeOptOut("+14155550100"); },
     [](const ReceptionistWritesState& s) { return s.removingOptOuts.contains("+14155550100"); }, "DELETE",
     "/api/v1/me/recording-optouts/+14155550100", "/api/v1/me/recording-optouts"},
};

// Each write runs once with 200 and once with 500. Both passes press twice while the first answer
// is delayed.
TEST_F(ReceptionistNotifiersTest, AListWriteReadsItsListAgainOnlyWhenTheServiceTookIt) {
  for (const WriteCase& write : kWrites) {
    for (const int answer : {200, 500}) {
      SCOPED_TRACE(std::string(write.name) + " answered " + std::to_string(answer));
      status = answer;
      slow = true;
      ReceptionistWritesNotifier& writes = watched(receptionistWritesProvider);
      // Counted before the press, as requests from earlier passes are still in the service's
      // record.
      const std::size_t sent = requestsTo(write.method, write.path);
      const std::size_t reads = requestsTo("GET", write.list);
      // Empty until the first press has settled, which is what the wait further down looks for.
      std::optional<engine::JobOutcome<bool>> outcome;
      engine::AliveToken page;
      engine::Task<bool> first = write.start(writes);
      // The lambda captures nothing and takes the task and the outcome as parameters. Parameters
      // live in the coroutine's frame, while captures would be gone with the temporary lambda at
      // the end of this statement.
      engine::spawn(
          [](engine::Task<bool> task, std::optional<engine::JobOutcome<bool>>& out) -> engine::Task<void> {
            out = co_await engine::settle(std::move(task));
          }(std::move(first), outcome),
          page, "first press");
      // The second press only means something once the first is marked as running.
      ASSERT_TRUE(runMainLoopUntil([&] { return write.running(writes.state()); }));
      // It ends at once with false and does not wait for the first.
      EXPECT_FALSE(testing::runUntilDone(write.start(writes))) << "a second press sends nothing";
      ASSERT_TRUE(runMainLoopUntil([&] { return outcome.has_value(); }));
      EXPECT_FALSE(write.running(writes.state()));
      EXPECT_EQ(requestsTo(write.method, write.path), sent + 1);
      // A refused write ends as a failure, not as false. False is the answer for a press that was
      // ignored.
      EXPECT_EQ(outcome->failed(), answer != 200);
      if (answer == 200) {
        EXPECT_TRUE(outcome->value());
        // The new read starts after the write has ended, so it is waited for and not counted at
        // once.
        EXPECT_TRUE(runMainLoopUntil([&] { return requestsTo("GET", write.list) == reads + 1; }));
      } else {
        // A read that must not happen cannot be waited for. Draining the loop gives a wrong one
        // the chance to show before the count is compared.
        drainMainLoop();
        EXPECT_EQ(requestsTo("GET", write.list), reads) << "a refused write changes no list";
      }
      stopWatching();
      drainMainLoop();
    }
  }
}

TEST_F(ReceptionistNotifiersTest, AListWriteLandsAfterItsScreenHasGone) {
  for (const WriteCase& write : kWrites) {
    SCOPED_TRACE(write.name);
    slow = true;
    const std::size_t reads = requestsTo("GET", write.list);
    {
      engine::AliveToken page;
      // The token dies at the end of this block while the answer is still delayed, as when the
      // page closes right after the press.
      engine::spawn(write.start(watched(receptionistWritesProvider)), page, "press");
    }
    stopWatching();
    // With the page gone nobody receives the result, so the list being read again is the sign that
    // the write was finished.
    ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("GET", write.list) == reads + 1; }));
    // An absolute count works here, because the fixture is new and each row writes to its own
    // path.
    EXPECT_EQ(requestsTo(write.method, write.path), 1u);
  }
}

TEST_F(ReceptionistNotifiersTest, AnEditorSaveLandsAfterTheEditorClosed) {
  slow = true;
  InboundAgentEditor& editor = watched(inboundAgentEditorProvider("a1"));
  // An ASSERT, because the next line dereferences the agent that the load provides.
  ASSERT_TRUE(editor.load(InboundAgent::fromJson(engine::JsonReader(stored))));
  // The edit is made on a copy and handed back through set, so the editor sees the change.
  InboundAgent next = *editor.agent();
  next.greeting = "Welcome to Acme";
  editor.set(std::move(next));
  const std::size_t reads = requestsTo("GET", "/api/v1/me/inbound-agents");
  {
    engine::AliveToken page;
    engine::spawn(editor.save(texts()), page, "save");
    // The save must be under way before the page goes, or the test would close an editor that has
    // sent nothing.
    ASSERT_TRUE(runMainLoopUntil([&] { return editor.busy(); }));
  }
  stopWatching();
  ASSERT_TRUE(runMainLoopUntil([&] { return requestsTo("GET", "/api/v1/me/inbound-agents") == reads + 1; }));
  ASSERT_EQ(requestsTo("PUT", "/api/v1/me/inbound-agents/a1"), 1u);
  // The PUT handler stored the body it received, so this shows that the edit itself arrived and
  // not just a request.
  EXPECT_EQ(stored["greeting"], "Welcome to Acme");
}

TEST_F(ReceptionistNotifiersTest, ANewWebhookSecretGoesIntoTheWorkingCopyAndIsNoUnsavedEdit) {
  // The status is read when the request arrives, so one route serves both passes.
  service.onPost("/api/v1/me/inbound-agents/a1/regenerate-webhook-secret", [this](const RecordedRequest&,
                                                                                  FakeReply& reply) {
    reply.json(status == 200 ? json{{"secret", "whsec_new"}} : json{{"error", "down"}}, status);
  });
  stored["outcome_wiring"] = {{"webhook_secret", "whsec_old"}};
  // The failure comes first, while the old secret is still in the editor, and shows that it is
  // kept. The success then replaces it.
  for (const int answer : {500, 200}) {
    SCOPED_TRACE(answer);
    status = answer;
    InboundAgentEditor& editor = watched(inboundAgentEditorProvider("a1"));
    editor.load(InboundAgent::fromJson(engine::JsonReader(stored)));
    const engine::JobOutcome<bool> asked = testing::runUntilDone(engine::settle(editor.regenerateSecret()));
    EXPECT_EQ(asked.failed(), answer != 200);
    // The flag has to fall after a failure too, or the editor would go on showing the request as
    // running.
    EXPECT_FALSE(editor.state().regenerating);
    // The wiring is optional. Without it the secret counts as empty and the comparison fails,
    // where a dereference would be undefined.
    const std::string secret =
        editor.agent()->outcomeWiring ? editor.agent()->outcomeWiring->webhookSecret : "";
    EXPECT_EQ(secret, answer == 200 ? "whsec_new" : "whsec_old");
    // After the success the agent differs from the record that was loaded, and still this must not
    // ask the user to save.
    EXPECT_FALSE(editor.dirty());
  }
}

}  // namespace
}  // namespace velmora::receptionist
