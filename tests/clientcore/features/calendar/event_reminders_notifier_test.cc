// The event sheet's reminders against the fake service: the loading state and the error of a load, only
// the newest load landing, and the additions and removals that land after the sheet that asked has gone.

#include "clientcore/features/calendar/state/event_reminders_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/run_until_done.h"

namespace velmora::calendar {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using namespace std::chrono_literals;

// Runs the reminders notifier of event "ev-1" against a fake service whose three handlers read and
// change one shared `list`. The fixture signs in and registers the handlers before a test body
// runs; a test then steers them through the status fields and `holdNext`, and reads the counters
// to learn which requests arrived. Each test first takes the subscription from `watch()` and keeps
// it to its end, then calls the notifier and checks its state. Work that must finish goes through
// `runUntilDone`, while work to be observed or abandoned midway is spawned on an `AliveToken`.
class EventRemindersNotifierTest : public testing::ApiClientTest {
 protected:
  EventRemindersNotifierTest() {
    signIn();
    service.onGet("/api/v1/me/reminders", [this](const RecordedRequest&, FakeReply& reply) {
      // Counted before the status is looked at, so a refused load counts as well.
      ++loads;
      if (loadStatus != 200) return void(reply.json({{"detail", "down"}}, loadStatus));
      // The body is built from `list` when the request arrives. A reply held afterwards keeps
      // these entries even if the test changes `list` before letting it go.
      reply.json({{"reminders", list}});
      // The exchange clears the flag, so one load is held and the next is answered at once.
      if (std::exchange(holdNext, false)) held.hold(reply);
    });
    service.onPost("/api/v1/me/reminders", [this](const RecordedRequest& request, FakeReply& reply) {
      if (changeStatus != 200) return void(reply.json({{"detail", "no"}}, changeStatus));
      list.push_back({{"reminder_id", "new"}, {"reminder_time", request.json().at("reminder_time")}});
      reply.json({{"reminder_id", "new"}}, 201);
    });
    service.onDelete("/api/v1/me/reminders/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      // Refused removals count too, which is why the removal test waits for a count of 2.
      ++removals;
      if (changeStatus != 200) return void(reply.json({{"detail", "no"}}, changeStatus));
      std::erase_if(list,
                    [&](const json& one) { return one.value("reminder_id", "") == request.params.at("id"); });
      // The entry is already gone from `list`, but the answer takes 100 ms, which gives a test
      // time to drop the caller while the request is under way.
      reply.delay(100ms).json({{"ok", true}});
    });
  }

  EventRemindersNotifier& reminders() {
    return wired.container.read(eventRemindersProvider("ev-1").notifier());
  }
  const EventRemindersState& state() { return reminders().state(); }
  engine::Subscription watch() {
    return wired.container.listen(eventRemindersProvider("ev-1"), [](const auto&, const auto&) {});
  }
  // An id stays optional here so that an entry without one can be told from an entry with an empty
  // id.
  std::vector<std::optional<std::string>> ids() {
    std::vector<std::optional<std::string>> out;
    for (const EventReminder& one : state().reminders) out.push_back(one.id);
    return out;
  }

  std::vector<json> list{{{"reminder_id", "r1"}, {"reminder_time", "2025-03-10T08:30:00Z"}},
                         {{"reminder_time", "2025-03-10T09:00:00Z"}},
                         {{"reminder_id", "r2"}, {"reminder_time", "2025-03-10T09:30:00Z"}}};
  bool holdNext = false;  // the next load waits in `held` for the test
  testing::HeldReply held;
  int loadStatus = 200;
  int changeStatus = 200;
  int loads = 0;
  int removals = 0;
};

TEST_F(EventRemindersNotifierTest, AReloadShowsLoadingAndAFailedLoadKeepsTheListWithItsError) {
  const engine::Subscription sheet = watch();
  EXPECT_TRUE(state().loading) << "loading before the first answer";
  runUntilDone(reminders().reload());
  EXPECT_FALSE(state().loading);
  EXPECT_FALSE(state().error);
  EXPECT_EQ(ids(), (std::vector<std::optional<std::string>>{"r1", std::nullopt, "r2"}))
      << "an entry without an id shows too";
  loadStatus = 500;
  runUntilDone(reminders().load());
  EXPECT_TRUE(state().error);
  EXPECT_EQ(ids().size(), 3u) << "the list stays";
  loadStatus = 200;
  engine::AliveToken screen;
  // Spawned instead of run to its end, because the next two checks need the state while the
  // request is still open.
  engine::spawn(reminders().reload(), screen, "retry");
  EXPECT_TRUE(state().loading) << "a retry shows the loading state at once";
  EXPECT_FALSE(state().error) << "and drops the error";
  ASSERT_TRUE(runMainLoopUntil([&] { return !state().loading; }));
  EXPECT_FALSE(state().error);
}

TEST_F(EventRemindersNotifierTest, OnlyTheNewestLoadLands) {
  const engine::Subscription sheet = watch();
  holdNext = true;
  bool slowEnded = false;
  engine::AliveToken screen;
  // The lambda captures nothing and takes references as parameters: the closure is a temporary
  // that dies with this statement, while parameters live in the coroutine frame. `slowEnded` is
  // declared before `screen` and so outlives it.
  engine::spawn(
      [](EventRemindersNotifier& reminders, bool& ended) -> engine::Task<void> {
        engine::Task<void> loading = reminders.load();
        co_await std::move(loading);
        ended = true;
      }(reminders(), slowEnded),
      screen, "slow load");
  // The slow request must have reached the service, its three entries fixed, before `list` shrinks
  // and the second load starts.
  ASSERT_TRUE(runMainLoopUntil([&] { return held.arrived(); }));
  EXPECT_EQ(loads, 1);
  list.pop_back();
  runUntilDone(reminders().load());
  EXPECT_EQ(ids().size(), 2u);
  held.answer();
  // Waiting for the slow load to end matters: the size is already 2, so checking earlier would
  // pass without the late answer having been handled.
  ASSERT_TRUE(runMainLoopUntil([&] { return slowEnded; }));
  EXPECT_EQ(ids().size(), 2u) << "the overtaken answer, with three entries, changed nothing";
}

TEST_F(EventRemindersNotifierTest, ARemovalLandsAfterTheSheetHasGoneAndARefusalKeepsTheList) {
  const engine::Subscription sheet = watch();
  runUntilDone(reminders().reload());
  changeStatus = 500;
  // `settle` turns the failure into a result that can be checked, so the refusal does not end the
  // test.
  EXPECT_TRUE(runUntilDone(engine::settle(reminders().remove("r1"))).failed());
  EXPECT_EQ(ids().size(), 3u) << "a refused removal keeps the list";
  changeStatus = 200;
  bool resumed = false;
  auto screen = std::make_unique<engine::AliveToken>();
  engine::spawn(
      [](EventRemindersNotifier& reminders, bool& resumed) -> engine::Task<void> {
        engine::Task<void> removing = reminders.remove("r1");
        (void)co_await engine::settle(std::move(removing));
        resumed = true;
      }(reminders(), resumed),
      *screen, "the sheet's removal");
  // The refused attempt was the first removal, so 2 means the spawned one has arrived. Its answer
  // is still delayed.
  ASSERT_TRUE(runMainLoopUntil([&] { return removals == 2; }));
  // Ends the caller's token between request and answer. The notifier must still take "r1" out of
  // its list, while the coroutine waiting on this token must not go on to set `resumed`.
  screen.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return ids().size() == 2u; })) << "the removal landed";
  EXPECT_EQ(ids(), (std::vector<std::optional<std::string>>{std::nullopt, "r2"}));
  EXPECT_FALSE(resumed);
}

TEST_F(EventRemindersNotifierTest, AnAdditionLoadsTheListAgainAndARefusalLoadsNothing) {
  const engine::Subscription sheet = watch();
  runUntilDone(reminders().reload());
  // The additions are measured against this count, so the loads made so far do not matter.
  const int before = loads;
  changeStatus = 500;
  EXPECT_TRUE(runUntilDone(engine::settle(reminders().add("Standup", std::chrono::system_clock::now() + 1h)))
                  .failed());
  EXPECT_EQ(loads, before) << "a refusal loads nothing";
  changeStatus = 200;
  EXPECT_FALSE(runUntilDone(engine::settle(reminders().add("Standup", std::chrono::system_clock::now() + 1h)))
                   .failed());
  EXPECT_EQ(loads, before + 1);
  // The fake service appends the new entry to `list`, so "new" at the end shows that the list came
  // from the load after the addition.
  EXPECT_EQ(ids().back(), "new");
  std::vector<RecordedRequest> posts;
  for (const RecordedRequest& one : service.requests()) {
    if (one.method == "POST" && one.path == "/api/v1/me/reminders") posts.push_back(one);
  }
  // The refused addition was recorded too, hence two; the last one is the accepted one.
  ASSERT_EQ(posts.size(), 2u);
  // `add` is given no event id; "ev-1" comes from the provider's argument.
  EXPECT_EQ(posts.back().json().at("event_id"), "ev-1");
  EXPECT_EQ(posts.back().json().at("meeting_name"), "Standup");
}

}  // namespace
}  // namespace velmora::calendar
