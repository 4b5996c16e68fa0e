// The external calendars of the selection screens: the reading of their list, and the loads and switches
// of their notifier against the fake service, a refused switch put back after the screen has gone.

#include "clientcore/features/calendar/state/external_calendars_notifier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::calendar {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using namespace std::chrono_literals;

// Records are compared whole with ==, so a field an expected record leaves out must come back at
// its default. In the first case sync_enabled is the text "yes", which is no boolean, and the flag
// stays at its default instead of failing the entry.
TEST(ExternalCalendarRecords, EntriesWithoutATextIdOrTitleAreLeftOut) {
  struct Case {
    const char* name;
    ExternalCalendars provider;
    json list;
    std::vector<ExternalCalendar> read;
  };
  // The title key depends on the provider: summary for Google, name for Outlook. An Outlook entry
  // that has only summary therefore has no title and is dropped, and Outlook's can_sync of false
  // is ignored.
  const Case cases[] = {
      {"Google reads the summary, its flags and can_sync",
       ExternalCalendars::google,
       {{{"id", "own"}, {"summary", "Velmora"}, {"sync_enabled", true}, {"is_velmora_calendar", true}},
        {{"id", "shared"}, {"summary", "Shared"}, {"can_sync", false}, {"sync_enabled", "yes"}}},
       {{.id = "own", .title = "Velmora", .syncEnabled = true, .isAppCalendar = true},
        {.id = "shared", .title = "Shared", .canSync = false}}},
      {"Outlook reads the name and can always sync",
       ExternalCalendars::outlook,
       {{{"id", "AAMk="}, {"name", "Team"}, {"can_sync", false}}, {{"id", "x"}, {"summary", "Google's key"}}},
       {{.id = "AAMk=", .title = "Team"}}},
      {"no id, an id of another type, no title, no object",
       ExternalCalendars::google,
       {{{"summary", "no id"}}, {{"id", 7}, {"summary", "7"}}, {{"id", "t"}}, "work", nullptr},
       {}},
      {"a list that is no list", ExternalCalendars::google, {{"calendars", json::array()}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readExternalCalendars(c.list, c.provider), c.read);
  }
}

class ExternalCalendarsNotifierTest : public testing::ApiClientTest {
 protected:
  ExternalCalendarsNotifierTest() {
    signIn();
    // The handlers read the counters and statuses when a request arrives, so a test can change the
    // outcome of the next request between two calls. Failed loads are counted too, as the count
    // goes up before the status is looked at.
    service.onGet("/api/v1/me/google/calendars", [this](const RecordedRequest&, FakeReply& reply) {
      ++loads;
      if (loadStatus != 200) return void(reply.json({{"detail", "down"}}, loadStatus));
      reply.json(
          {{"calendars", {{{"id", "work"}, {"summary", "Work"}}, {{"id", "home"}, {"summary", "Home"}}}}});
    });
    service.onPatch("/api/v1/me/google/calendars/:id", [this](const RecordedRequest&, FakeReply& reply) {
      ++patches;
      // The delay keeps the PATCH unanswered long enough for a test to see the switched state and
      // drop the screen first.
      reply.delay(100ms).json(json::object(), patchStatus);
    });
  }

  ExternalCalendarsNotifier& google() {
    return wired.container.read(externalCalendarsProvider(ExternalCalendars::google).notifier());
  }
  const ExternalCalendarsState& state() { return google().state(); }
  // The callback does nothing; a test holds the returned subscription as its screen's watch on the
  // provider.
  engine::Subscription watch() {
    return wired.container.listen(externalCalendarsProvider(ExternalCalendars::google),
                                  [](const auto&, const auto&) {});
  }

  int loads = 0;
  int patches = 0;
  int loadStatus = 200;
  int patchStatus = 200;
};

TEST_F(ExternalCalendarsNotifierTest, AFailedFirstLoadIsTheErrorAndAFailedReloadKeepsTheList) {
  const engine::Subscription screen = watch();
  loadStatus = 500;
  runUntilDone(google().load());
  EXPECT_FALSE(state().loaded);
  // A load that left this flag up after failing would block the retry below, since a load is
  // skipped while another runs.
  EXPECT_FALSE(state().loading);
  EXPECT_TRUE(state().error);
  loadStatus = 200;
  runUntilDone(google().load());
  EXPECT_TRUE(state().loaded);
  EXPECT_FALSE(state().error);
  ASSERT_EQ(state().calendars.size(), 2u);
  loadStatus = 500;
  runUntilDone(google().load());
  EXPECT_TRUE(state().error);
  EXPECT_EQ(state().calendars.size(), 2u) << "the list stays under the error";
}

TEST_F(ExternalCalendarsNotifierTest, AReloadThatStartsWhileOneRunsSendsNothing) {
  const engine::Subscription screen = watch();
  runUntilDone(google().load());
  engine::AliveToken page;
  engine::spawn(google().load(), page, "refresh");
  // Waiting for the flag makes sure the two loads overlap. The next one then returns without a
  // request, which leaves two in all: the first load and the spawned one.
  ASSERT_TRUE(runMainLoopUntil([&] { return state().loading; }));
  runUntilDone(google().load());
  ASSERT_TRUE(runMainLoopUntil([&] { return !state().loading; }));
  EXPECT_EQ(loads, 2);
}

TEST_F(ExternalCalendarsNotifierTest, ARefusedSwitchIsPutBackAfterTheScreenHasGone) {
  const engine::Subscription screen = watch();
  runUntilDone(google().load());
  // An unknown id ends without an error and without a PATCH. settle turns a thrown error into an
  // outcome the test can ask about.
  EXPECT_FALSE(runUntilDone(engine::settle(google().toggle("missing", true))).failed())
      << "an id the list does not hold";
  EXPECT_EQ(patches, 0);
  patchStatus = 500;
  bool resumed = false;
  auto page = std::make_unique<engine::AliveToken>();
  // The notifier and the flag are passed as parameters, which the coroutine frame keeps; captures
  // would go with the temporary lambda.
  engine::spawn(
      [](ExternalCalendarsNotifier& google, bool& resumed) -> engine::Task<void> {
        engine::Task<void> switching = google.toggle("work", true);
        (void)co_await engine::settle(std::move(switching));
        resumed = true;
      }(google(), resumed),
      *page, "the screen's switch");
  // The main loop has not run since the spawn, so toggle must change the state before it first
  // suspends.
  EXPECT_TRUE(state().calendars[0].syncEnabled) << "shown at once";
  // The request has arrived but its refusal is still delayed, so the page goes while the switch is
  // in flight. The rollback must then come from the notifier's own work, because the page's
  // coroutine is not resumed.
  ASSERT_TRUE(runMainLoopUntil([&] { return patches == 1; }));
  page.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return !state().calendars[0].syncEnabled; })) << "put back";
  EXPECT_FALSE(resumed);
  patchStatus = 200;
  EXPECT_FALSE(runUntilDone(engine::settle(google().toggle("home", true))).failed());
  EXPECT_TRUE(state().calendars[1].syncEnabled);
}

}  // namespace
}  // namespace velmora::calendar
