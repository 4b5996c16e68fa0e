// The month cache, its live merge and the user calendars against the fake service, through the real REST
// client of a container wired like the start-up's. Timers run on a fake clock.
#include "clientcore/features/calendar/state/calendar_notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/live_event_routes.h"
#include "clientcore/features/calendar/state/calendar_live_events.h"
#include "clientcore/features/calendar/state/calendars_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/fake_clock.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/api/api_test_fixture.h"
#include "tests/clientcore/l10n/icu_test_support.h"
#include "tests/support/engine_warning_log.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/fake_time.h"

namespace velmora::calendar {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::runMainLoopUntil;
using testing::runUntilDone;
using namespace std::chrono_literals;

// A parameter the request did not send reads as an empty string, so the first search of a month,
// which carries no cursor, is looked up in `pages` by its date alone.
std::string query(const RecordedRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.query) {
    if (key == name) return value;
  }
  return {};
}

// The start has no offset and is read as local wall time: 23:30 on 31 March stays on the 31st in
// the first test, where UTC would put it at 01:30 on 1 April. Passing nullopt leaves the duration
// out of the JSON altogether.
json event(const std::string& id, const std::string& start, std::optional<int> minutes = 60) {
  json one{{"event_id", id}, {"title", "Event " + id}, {"start_time", start}};
  if (minutes) one["duration_minutes"] = *minutes;
  return one;
}

// Clock first: the notifier's timers start on it.
class CalendarStateTest : public ::testing::Test {
 protected:
  velmora::testing::FakeTime clock;
  // Pins the local zone, so which day an instant falls on does not depend on the machine. Live
  // payloads in the tests carry Berlin's own offsets: +01:00 in March before the clocks change,
  // +02:00 in April.
  i18n::test::ScopedTimeZone zone{"Europe/Berlin"};

  // The API fixture is itself a gtest class but is held here as a member, so the using lines open
  // up what the tests need from it. TestBody has to be overridden because it is pure virtual in
  // the gtest base; it is not meant to run.
  struct Fixture : testing::ApiClientTest {
    using ApiClientTest::logged;
    using ApiClientTest::sentUrls;
    using ApiClientTest::service;
    using ApiClientTest::signIn;
    using ApiClientTest::wired;
    void TestBody() override {}
  } api;

  CalendarStateTest() {
    api.signIn();
    api.service.onGet("/api/v1/me/events/search", [this](const RecordedRequest& request, FakeReply& reply) {
      // Counted before the failure branch, so a refused search counts too. Action searches have
      // their own route and are left out of this number.
      ++eventSearches;
      const std::string from = query(request, "date_from");
      if (failMonths.contains(from.substr(0, 7))) return void(reply.json({{"detail", "down"}}, 500));
      // The key is the date with the cursor appended: page two of March is "2025-03-01c1". An
      // unknown key answers an empty list without a cursor, which ends the load, so a test only
      // fills in the months it cares about.
      json page = pages.contains(from + query(request, "cursor")) ? pages[from + query(request, "cursor")]
                                                                  : json{{"items", json::array()}};
      reply.json(page);
      // Both switches are read when the request arrives. A test can hold one search and then clear
      // the flag, and the next search is answered straight away while the first still waits.
      if (slow) reply.delay(200ms);
      if (holding) held.hold(reply);
    });
    api.service.onGet("/api/v1/me/actions/search", [this](const RecordedRequest& request, FakeReply& reply) {
      const std::string from = query(request, "due_date_from");
      // A month without prepared actions answers null instead of an array, so the ordinary loads
      // also rely on null being read as no actions.
      reply.json(actionPages.contains(from) ? actionPages[from] : json{{"items", nullptr}});
    });
    // Listening keeps the provider in use for the whole test. The subscription is the last member,
    // so it is destroyed first, while the container and the clock still exist.
    watching_ = api.wired.container.listen(
        calendarProvider, [](const auto&, const CalendarState&) {}, true);
  }

  // Sends a payload through the real live routes by its event name. The tests look at the cache
  // straight after this returns, so delivery has to be synchronous, and they hold the
  // subscriptions of followCalendarLiveEvents before publishing.
  void publish(const std::string& name, const json& payload) {
    LiveEventRoutes routes(api.wired.container);
    routes.publish(name, payload);
  }

  CalendarNotifier& calendar() { return api.wired.container.read(calendarProvider.notifier()); }
  const CalendarState& state() { return calendar().state(); }

  // Keeps the order itemsOn gives, so comparing against a list of ids also checks how the day is
  // sorted.
  std::vector<std::string> idsOn(int year, int month, int day) {
    std::vector<std::string> ids;
    for (const CalendarItem& item : state().itemsOn({year, month, day})) ids.push_back(item.id);
    return ids;
  }

  // Any day names the month; the 15th is far from both edges. A failed load does not throw here:
  // it shows in the month's `error`, which is why the bad page test can call this without a catch.
  void load(int year, int month, bool quiet = false) {
    runUntilDone(calendar().loadMonth(i18n::localInstant(year, month, 15), quiet));
  }

  std::map<std::string, json> pages;  // by date_from + cursor
  std::map<std::string, json> actionPages;
  std::set<std::string> failMonths;
  bool slow = false;
  bool holding = false;  // searches wait in `held` for the test
  testing::HeldReply held;
  int eventSearches = 0;

 private:
  engine::Subscription watching_;
};

// Three searches run, with no cursor, then c1, then c2. The third page hands out c1 again, which
// was already used, so its items are kept and no fourth search follows.
TEST_F(CalendarStateTest, AMonthLoadsEveryPageUntilTheCursorEndsOrRepeats) {
  // Two entries must be dropped without failing the page: the string, which is not an object, and
  // the event of 28 February, which lies outside the month asked for.
  pages["2025-03-01"] = {{"items", json::array({event("a", "2025-03-03T10:00:00"), "not an object",
                                                event("before", "2025-02-28T23:00:00")})},
                         {"next_cursor", "c1"}};
  pages["2025-03-01c1"] = {{"items", json::array({event("b", "2025-03-03T08:00:00")})},
                           {"next_cursor", "c2"}};
  // The service hands the first cursor back again: the loop ends there.
  pages["2025-03-01c2"] = {{"items", json::array({event("c", "2025-03-31T23:30:00")})},
                           {"next_cursor", "c1"}};
  actionPages["2025-03-01"] = {
      {"items", json::array({{{"action_item_id", "x"}, {"due_date", "2025-03-03"}}})}, {"next_cursor", ""}};
  load(2025, 3);
  EXPECT_EQ(eventSearches, 3);
  EXPECT_EQ(idsOn(2025, 3, 3), (std::vector<std::string>{"b", "a", "x"}));  // timed by start, all-day last
  EXPECT_EQ(idsOn(2025, 3, 31), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(state().itemsOn({2025, 2, 28}).empty());  // not the loaded month's
  const CalendarMonthData* march = state().monthDataFor(i18n::localInstant(2025, 3, 1));
  ASSERT_TRUE(march);
  EXPECT_FALSE(march->isLoading);
  EXPECT_TRUE(march->loadedAt);
  EXPECT_FALSE(state().isLoading);
  const auto sent = api.sentUrls();
  // The range names the last day of the month itself, not the first of the next. The event search
  // has to be the first request sent, since the action search spells its parameters differently.
  EXPECT_NE(sent.front().find("date_from=2025-03-01&date_to=2025-03-31"), std::string::npos) << sent.front();
}

TEST_F(CalendarStateTest, AMonthLoadStopsAtThePageCapAndAtAnEmptyPageThatHandsOutACursor) {
  struct Case {
    const char* what;
    int month;
    bool empty;  // the pages have no items
    int searches;
    std::size_t shown;
    const char* why;
  };
  // The counts follow the constant, but the expected warning spells out 50, so a changed page
  // limit means changing that text as well.
  const int cap = static_cast<int>(kMonthSearchLimits.pages);
  const Case cases[] = {
      {"a new cursor on every page", 3, false, cap, kMonthSearchLimits.pages,
       "50 pages are the most one load asks for; the list ends there with 50 items"},
      {"empty pages with cursors", 4, true, 1, 0,
       "the service handed out an empty page with a next cursor after 1 pages; the list ends there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int served = 0;
    // Takes over the route set in the constructor, so `eventSearches` stands still here and
    // `served` counts instead. It is registered anew on each turn because it captures that turn's
    // `served` and case by reference.
    api.service.onGet("/api/v1/me/events/search", [&](const RecordedRequest&, FakeReply& reply) {
      ++served;
      const std::string day = "2025-0" + std::to_string(c.month) + "-03T10:00:00";
      // Numbering the cursors n1, n2 and so on keeps the repeated-cursor stop out of play. The
      // first case can then end only at the page cap, and the second only because its first page
      // is empty.
      reply.json(
          {{"items", c.empty ? json::array() : json::array({event("e" + std::to_string(served), day)})},
           {"next_cursor", "n" + std::to_string(served)}});
    });
    // Has to exist before the load to catch its warning. A new log on each turn makes "exactly one
    // line" mean one for this load.
    velmora::testing::EngineWarningLog warnings;
    load(2025, c.month);
    EXPECT_EQ(served, c.searches);
    EXPECT_EQ(idsOn(2025, c.month, 3).size(), c.shown) << "what came before the stop is shown";
    ASSERT_EQ(warnings.lines().size(), 1u);
    EXPECT_EQ(warnings.lines()[0], std::string("paged list 'calendar month events': ") + c.why);
    EXPECT_FALSE(state().isLoading);
  }
}

// One good load fills April, then each malformed page is loaded twice, first quietly and then
// openly. Neither may lose the event already shown; they differ in whether the failure becomes
// visible in the month.
TEST_F(CalendarStateTest, BadPagesFailTheMonthAndKeepWhatItShowed) {
  struct Case {
    const char* name;
    json page;
  };
  const std::vector<Case> cases{
      {"items of another type", {{"items", "nope"}}},
      {"a cursor of another type", {{"items", json::array()}, {"next_cursor", 3}}},
      {"an item without its id", {{"items", json::array({{{"title", "x"}}})}}},
      {"a fractional duration", {{"items", json::array({event("e", "2025-04-02T10:00:00", 0)})}}},
  };
  pages["2025-04-01"] = {{"items", json::array({event("kept", "2025-04-02T10:00:00")})}};
  load(2025, 4);
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    // The helper takes whole minutes only, so the 30.5 is written into the JSON here, on a copy of
    // the case.
    if (std::string(c.name) == "a fractional duration") c.page["items"][0]["duration_minutes"] = 30.5;
    pages["2025-04-01"] = c.page;
    // Holding the pointer makes the next check strict: the quiet failure must leave the very same
    // entry in the cache, not an equal new one. From the second turn on, that entry already
    // carries the error of the turn before.
    const std::shared_ptr<const CalendarMonthData> before = state().monthCache.at("2025-04");
    load(2025, 4, true);  // a quiet reload that fails leaves the month as it was
    EXPECT_EQ(state().monthCache.at("2025-04"), before);
    load(2025, 4);
    const CalendarMonthData* april = state().monthDataFor(i18n::localInstant(2025, 4, 1));
    EXPECT_TRUE(april->error);
    EXPECT_FALSE(april->isLoading);
    EXPECT_EQ(idsOn(2025, 4, 2), (std::vector<std::string>{"kept"}));
  }
  EXPECT_TRUE(api.logged("Calendar load error for 2025-04"));
}

TEST_F(CalendarStateTest, OnlyTheNewestLoadOfAMonthOrCategoryPublishes) {
  pages["2025-05-01"] = {{"items", json::array({event("old", "2025-05-05T10:00:00")})}};
  holding = true;
  engine::Task<void> first = calendar().loadMonth(i18n::localInstant(2025, 5, 1));
  // Spawned and not awaited, since its answer is held back and waiting for it here would not end.
  engine::spawn(std::move(first), "first");
  ASSERT_TRUE(runMainLoopUntil([&] { return held.arrived(); }));
  EXPECT_EQ(eventSearches, 1);
  // The held reply already carries "old", because the handler filled it in when the request
  // arrived. Changing the page now affects the second load only.
  pages["2025-05-01"] = {{"items", json::array({event("new", "2025-05-05T10:00:00")})}};
  holding = false;
  load(2025, 5);
  held.answer();  // the first answer lands last and is dropped
  // Gives the late answer time to travel through the client and be handled. Without these two
  // calls the check below could pass before the old answer had a chance to overwrite anything.
  testing::runUntilQuiet();
  testing::drainMainLoop();
  EXPECT_EQ(idsOn(2025, 5, 5), (std::vector<std::string>{"new"}));

  // A category change empties the cache, drops the running load and loads again under the filter.
  slow = true;
  calendar().selectDate(i18n::localInstant(2025, 6, 1));
  // The 200 ms delay keeps June's first load running at this moment. May disappears from the
  // cache, and June is there again at once as the month being loaded.
  calendar().setCategory(std::string("Work"));
  EXPECT_TRUE(state().monthCache.count("2025-06") == 1 && state().monthCache.size() == 1);
  runMainLoopUntil([&] { return !state().isLoading; });
  EXPECT_NE(api.sentUrls().back().find("category=Work"), std::string::npos);
  const int before = eventSearches;
  calendar().setCategory(std::string("Work"));
  calendar().setCategory(std::string("Work"));
  EXPECT_EQ(eventSearches, before);
}

TEST_F(CalendarStateTest, StaleMonthsReloadQuietlyAfterAMinute) {
  calendar().setViewMode(CalendarViewMode::week);
  calendar().selectDate(i18n::localInstant(2025, 5, 2));
  // 2 May 2025 is a Friday, so its week began in April and both months are shown. The selected
  // date's own month comes first.
  EXPECT_EQ(calendar().shownMonthKeys(), (std::vector<std::string>{"2025-05", "2025-04"}));
  runMainLoopUntil([&] { return !state().isLoading; });
  load(2025, 4);
  const int loaded = eventSearches;
  // Age is measured on the fake clock and the limit is inclusive: at 59 s nothing is asked, at
  // exactly 60 s both shown months are searched again, hence loaded + 2.
  clock.advance(59s);
  calendar().reloadIfStale();
  EXPECT_EQ(eventSearches, loaded);
  clock.advance(1s);
  calendar().reloadIfStale();
  runMainLoopUntil([&] { return eventSearches == loaded + 2; });
  EXPECT_EQ(eventSearches, loaded + 2);
  calendar().setViewMode(CalendarViewMode::month);
  EXPECT_EQ(calendar().shownMonthKeys(), (std::vector<std::string>{"2025-05"}));
}

TEST_F(CalendarStateTest, LiveItemsMoveBetweenCachedMonthsAndDays) {
  pages["2025-03-01"] = {{"items", json::array({event("e", "2025-03-31T10:00:00")})}};
  load(2025, 3);
  const json moved{{"type", "event"},
                   {"id", "e"},
                   {"title", "Moved"},
                   {"event_time", "2025-04-01T10:00:00+02:00"},
                   {"duration_minutes", 30}};
  calendar().applyServerItem(CalendarSource::fromJson(moved));
  EXPECT_TRUE(idsOn(2025, 3, 31).empty());  // April is not cached: it only leaves March
  // April has no prepared page and loads empty, so the event found there afterwards can only have
  // come from the live item.
  load(2025, 4);
  calendar().applyServerItem(CalendarSource::fromJson(moved));
  EXPECT_EQ(idsOn(2025, 4, 1), (std::vector<std::string>{"e"}));
  EXPECT_EQ(state().itemsOn({2025, 4, 1}).front().title, "Moved");

  // A copy, taken because the live item is applied to the state itself.
  const MonthCache before = state().monthCache;
  calendar().applyServerItem(
      CalendarSource::fromJson({{"type", "event"}, {"id", "never"}, {"event_time", "2031-01-01T10:00:00Z"}}));
  EXPECT_EQ(state().monthCache, before);  // a month never cached, an id never seen

  calendar().toggleItemStatus("e", "completed");
  EXPECT_EQ(state().itemsOn({2025, 4, 1}).front().status, "completed");
  calendar().toggleItemStatus("nobody", "open");
  EXPECT_FALSE(clock.pendingTimers());  // no series: no reload
}

// An action's status set from the calendar, whose screen goes while the request is on its way: the refusal
// still puts the status back, by the calendar itself, and the asker's wait ends without resuming it.
TEST_F(CalendarStateTest, ARefusedStatusIsPutBackAfterTheScreenThatAskedHasGone) {
  actionPages["2025-03-01"] = {
      {"items", json::array({{{"action_item_id", "x"}, {"due_date", "2025-03-03"}, {"status", "open"}}})},
      {"next_cursor", ""}};
  load(2025, 3);
  ASSERT_EQ(state().itemsOn({2025, 3, 3}).front().status, "open");
  int sent = 0;
  api.service.onPut("/api/v1/me/actions/:id", [&](const RecordedRequest&, FakeReply& reply) {
    ++sent;
    reply.delay(100ms).json({{"detail", "nope"}}, 500);
  });
  bool resumed = false;
  auto screen = std::make_unique<engine::AliveToken>();
  // The lambda captures nothing on purpose. Parameters are kept in the coroutine's frame, while
  // captures would live in the lambda object, which is gone once this statement ends and the
  // coroutine is still suspended.
  engine::spawn(
      [](CalendarNotifier& calendar, bool& resumed) -> engine::Task<void> {
        (void)co_await engine::settle(calendar.changeActionStatus("x", "completed", "open"));
        resumed = true;
      }(calendar(), resumed),
      *screen, "the screen's change");
  // Checked before the main loop runs again, so the new status must be in the state before any
  // request has been answered.
  EXPECT_EQ(state().itemsOn({2025, 3, 3}).front().status, "completed") << "shown at once";
  // The screen may go only once the service has the request. The 100 ms delay then keeps the
  // refusal outstanding while the token is destroyed.
  ASSERT_TRUE(runMainLoopUntil([&] { return sent == 1; }));
  screen.reset();
  EXPECT_TRUE(runMainLoopUntil([&] { return state().itemsOn({2025, 3, 3}).front().status == "open"; }));
  EXPECT_FALSE(resumed);
}

TEST_F(CalendarStateTest, AFloodOfNewLiveItemsStopsAtTheMonthsItemCap) {
  json held = json::array();
  // Leaves exactly ten free places: the loop ends at the cap minus ten. Of the 200 events
  // published below, ten fit and 190 are turned away.
  for (std::size_t i = 0; i + 10 < kMonthSearchLimits.items; ++i)
    held.push_back(event("h" + std::to_string(i), "2025-03-10T10:00:00"));
  pages["2025-03-01"] = {{"items", held}};
  load(2025, 3);
  // The returned subscriptions have to be kept for as long as the test publishes.
  std::vector<engine::Subscription> follow = followCalendarLiveEvents(api.wired.container);
  for (int i = 0; i < 200; ++i) {
    publish("event_created", {{"id", "n" + std::to_string(i)}, {"event_time", "2025-03-12T09:00:00+01:00"}});
  }
  EXPECT_EQ(idsOn(2025, 3, 12).size(), 10u) << "the month holds its cap";
  // The cap limits new ids. h0 already has its place in March, so changing its day adds nothing to
  // the count and goes through even though the month is full.
  publish("event_updated", {{"id", "h0"}, {"title", "Moved"}, {"event_time", "2025-03-13T09:00:00+01:00"}});
  EXPECT_EQ(idsOn(2025, 3, 13), (std::vector<std::string>{"h0"})) << "an item it holds still moves";
  EXPECT_TRUE(api.logged("Calendar: a month is full; its new live items wait for its next load"));
}

TEST_F(CalendarStateTest, LiveEventsReachTheCacheAndARecurringRemovalReloadsTheShownMonths) {
  pages["2025-03-01"] = {
      {"items", json::array({event("one", "2025-03-10T10:00:00"), event("occ", "2025-03-11T10:00:00")})}};
  // Makes "occ" an occurrence of a series whose master is not in the cache itself, the case the
  // batch deletion further down depends on.
  pages["2025-03-01"]["items"][1]["recurrence_master_id"] = "master";
  pages["2025-03-01"]["items"][1]["recurrence_type"] = "materialized";
  calendar().selectDate(i18n::localInstant(2025, 3, 10));
  runMainLoopUntil([&] { return !state().isLoading; });
  load(2025, 1);  // a month not shown: dropped by the series reload
  std::vector<engine::Subscription> follow = followCalendarLiveEvents(api.wired.container);

  publish("event_created",
          {{"id", "fresh"}, {"title", "Fresh"}, {"event_time", "2025-03-12T09:00:00+01:00"}});
  // The first action has a boolean due date and must be skipped alone, without taking the good one
  // after it along. "act" is listed after the 09:00 event despite its midnight time, because a due
  // date counts as all-day.
  publish("items_sync", {{"actions", json::array({{{"id", "bad"}, {"due_date", true}},
                                                  {{"id", "act"}, {"due_date", "2025-03-12T00:00:00Z"}}})}});
  EXPECT_EQ(idsOn(2025, 3, 12), (std::vector<std::string>{"fresh", "act"}));
  publish("action_deleted", {{"item_id", "act"}});
  EXPECT_EQ(idsOn(2025, 3, 12), (std::vector<std::string>{"fresh"}));
  publish("event_deleted", {{"item_id", "one"}});
  EXPECT_TRUE(idsOn(2025, 3, 10).empty());
  EXPECT_FALSE(clock.pendingTimers());  // not a series

  // Deleting the master removes nothing cached by its id but hits its occurrence: the series reloads.
  const int searches = eventSearches;
  publish("events_deleted_batch", {{"deleted_event_ids", json::array({"master"})}});
  // The reload waits 5 s after the series change. At 4 s nothing has been sent; one second more
  // and the shown month is searched again, while January, cached but not shown, is dropped and not
  // fetched.
  clock.advance(4s);
  EXPECT_EQ(eventSearches, searches);
  clock.advance(1s);
  runMainLoopUntil([&] { return eventSearches == searches + 1; });
  EXPECT_EQ(eventSearches, searches + 1);  // March only
  EXPECT_FALSE(state().monthCache.contains("2025-01"));
  EXPECT_TRUE(api.logged("Calendar series changed: reloading 2025-03"));
}

// Two limits meet here. Each change restarts the 5 s wait, so changes at 0, 4, 8 and up to 28 s
// would keep putting the reload off; the 30 s ceiling counted from the first one forces it. The
// last change alone would fire at 33 s, after the clock stops at 32 s.
TEST_F(CalendarStateTest, SeriesChangesEveryFourSecondsReloadOnceAfterThirtySeconds) {
  calendar().selectDate(i18n::localInstant(2025, 3, 10));
  runMainLoopUntil([&] { return !state().isLoading; });
  const int searches = eventSearches;
  const CalendarSource recurring =
      CalendarSource::fromJson({{"type", "event"}, {"id", "r"}, {"is_recurring", true}});
  for (int i = 0; i < 8; ++i) {
    calendar().applyServerItem(recurring);
    clock.advance(4s);
  }
  // 32 s after the first change: exactly one reload, at 30 s.
  runMainLoopUntil([&] { return eventSearches > searches; });
  // The condition is never met, so the loop runs its full 100 ms and a second reload would have
  // time to show up in the count.
  runMainLoopUntil([&] { return false; }, 100ms);
  EXPECT_EQ(eventSearches, searches + 1);
}

// Adds the calendar list, change and create routes to the month fixture. The list is first read
// when a test first calls calendars(), so replies can still be altered before that.
class CalendarsTest : public CalendarStateTest {
 protected:
  CalendarsTest() {
    api.service.onGet("/api/v1/me/calendars", [this](const RecordedRequest&, FakeReply& reply) {
      if (listFails) return void(reply.json({{"detail", "down"}}, 500));
      reply.json(list);
    });
    api.service.onPatch("/api/v1/me/calendars/:name",
                        [this](const RecordedRequest& request, FakeReply& reply) {
                          // Recorded before the refusal is decided, so `patches` holds what was
                          // asked for and not what was accepted. An entry reads like: home
                          // {"visible":false}.
                          patches.push_back(request.params.at("name") + " " + request.json().dump());
                          reply.delay(answerDelay);
                          if (request.params.at("name") == refused)
                            return void(reply.json({{"detail", "no"}}, 500));
                          reply.json(json::object());
                        });
    api.service.onPost("/api/v1/me/calendars", [this](const RecordedRequest& request, FakeReply& reply) {
      ++creations;
      // The delay applies to creations as it does to changes. The reply echoes the name with a
      // fixed green and sort order 1, which the tests later find as 0xFF00FF00, the missing alpha
      // read as opaque.
      reply.delay(answerDelay);
      reply.json({{"name", request.json().value("name", "")}, {"color", "#00FF00"}, {"sort_order", 1}});
    });
  }

  CalendarsNotifier& calendars() {
    if (!watching_) {
      // Assigned before the wait below, whose condition calls this method again: the inner call
      // finds the subscription set and goes straight to the read, so the recursion ends after one
      // step.
      watching_ = api.wired.container.listen(
          calendarsProvider, [](const auto&, const CalendarsState&) {}, true);
      runMainLoopUntil([&] { return !calendars().state().isLoading; });
    }
    return api.wired.container.read(calendarsProvider.notifier());
  }

  // Names come in the order of the state, so the expected lists also check sorting: by sort order
  // first, then by name.
  std::vector<std::string> visible() {
    std::vector<std::string> names;
    for (const Calendar& c : calendars().state().calendars) {
      if (c.visible) names.push_back(c.name);
    }
    return names;
  }

  // Deliberately unsorted and without colour or visibility. The tests rely on the result being
  // home, Birthdays, Work, all visible and in the default colour.
  json list = json::array({{{"name", "Work"}, {"sort_order", 1}},
                           {{"name", "home"}, {"sort_order", 0}},
                           {{"name", "Birthdays"}, {"sort_order", 1}}});
  bool listFails = false;
  std::string refused;
  std::vector<std::string> patches;
  int creations = 0;
  std::chrono::milliseconds answerDelay{0};

 private:
  std::optional<engine::Subscription> watching_;
};

TEST_F(CalendarsTest, VisibilityShowsOnlyOneThenAllAgain) {
  EXPECT_EQ(visible(), (std::vector<std::string>{"home", "Birthdays", "Work"}));
  // With all three shown, toggling one means "show only this": the other two are hidden with one
  // request each and Work itself needs none. The lower-case name still finds it.
  runUntilDone(calendars().toggleVisibility("work"));
  EXPECT_EQ(visible(), (std::vector<std::string>{"Work"}));
  std::sort(patches.begin(), patches.end());  // sent at the same time
  EXPECT_EQ(patches,
            (std::vector<std::string>{R"(Birthdays {"visible":false})", R"(home {"visible":false})"}));
  patches.clear();
  // Once some calendars are hidden, a toggle changes just the one named: Home joins Work here, and
  // the next call takes Work away again.
  runUntilDone(calendars().toggleVisibility("Home"));  // one more shown
  EXPECT_EQ(visible(), (std::vector<std::string>{"home", "Work"}));
  runUntilDone(calendars().toggleVisibility("Work"));
  EXPECT_EQ(visible(), (std::vector<std::string>{"home"}));
  runUntilDone(calendars().toggleVisibility("home"));  // the only one shown: all again
  EXPECT_EQ(visible().size(), 3u);
  patches.clear();
  // Nothing differs from what is already shown, and the second name matches no calendar, so
  // neither call may send a request.
  runUntilDone(calendars().showAll());
  runUntilDone(calendars().toggleVisibility("nobody"));
  EXPECT_TRUE(patches.empty());
}

// A change the calendars panel asked for, the panel closing while its request is on its way: a refused
// visibility or colour still goes back, and a new calendar still joins the list, by the calendars themselves.
TEST_F(CalendarsTest, ChangesLandAfterThePanelThatAskedHasGone) {
  struct Case {
    const char* name;
    std::function<engine::Task<void>(CalendarsNotifier&)> change;
    std::function<bool()> landed;
  };
  // An absent name gives an empty optional, which compares unequal to any colour, so the new
  // calendar's condition stays false until it has joined the list.
  const auto colorOf = [this](const std::string& name) {
    for (const Calendar& c : calendars().state().calendars) {
      if (c.name == name) return std::optional<Argb>(c.color);
    }
    return std::optional<Argb>();
  };
  const Case cases[] = {
      {"a visibility the service refuses", [](CalendarsNotifier& c) { return c.toggleVisibility("Work"); },
       [this] { return visible().size() == 3; }},
      {"a colour the service refuses",
       [](CalendarsNotifier& c) { return c.updateColor("Birthdays", 0xFFFF0000); },
       [&colorOf] { return colorOf("Birthdays") == kDefaultCalendarColor; }},
      {"a new calendar", [](CalendarsNotifier& c) { return c.createCalendar("Aardvarks"); },
       [&colorOf] { return colorOf("Aardvarks") == 0xFF00FF00u; }},
  };
  // Refusing Birthdays also fails the toggle of Work, since showing only Work means hiding
  // Birthdays.
  refused = "Birthdays";
  answerDelay = 200ms;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A change goes out as either a patch or a creation, so both are summed and any growth means
    // this turn's request has reached the service.
    const std::size_t asked = patches.size() + static_cast<std::size_t>(creations);
    auto panel = std::make_unique<engine::AliveToken>();
    engine::spawn(c.change(calendars()), *panel, "the panel's change");
    ASSERT_TRUE(
        runMainLoopUntil([&] { return patches.size() + static_cast<std::size_t>(creations) > asked; }));
    // Guards the final wait against passing trivially. Until the answer comes, one calendar is
    // visible instead of three, Birthdays is red instead of the default, and Aardvarks is not
    // listed.
    EXPECT_FALSE(c.landed()) << "the answer is still on its way";
    panel.reset();
    EXPECT_TRUE(runMainLoopUntil([&] { return c.landed(); }));
  }
}

TEST_F(CalendarsTest, RefusedChangesGoBackWhole) {
  refused = "Birthdays";
  // The failure reaches the caller as an exception, and the change is undone as a whole: home
  // becomes visible again although its own request was accepted.
  EXPECT_THROW(runUntilDone(calendars().toggleVisibility("Work")), std::exception);
  EXPECT_EQ(visible().size(), 3u);  // also home, whose request went through
  EXPECT_THROW(runUntilDone(calendars().updateColor("Birthdays", 0xFFFF0000)), std::exception);
  EXPECT_EQ(calendars().state().calendars[1].color, kDefaultCalendarColor);
  // The alpha stays on this side: the service gets #FF0000, while the state keeps 0x80FF0000 as
  // given.
  runUntilDone(calendars().updateColor("work", 0x80FF0000));
  EXPECT_EQ(patches.back(), R"(Work {"color":"#FF0000"})");
  EXPECT_EQ(calendars().state().calendars[2].color, 0x80FF0000u);
  EXPECT_TRUE(api.logged("set calendar visibility failed"));

  runUntilDone(calendars().createCalendar("birthdays"));  // same key: replaced in place
  ASSERT_EQ(calendars().state().calendars.size(), 3u);
  EXPECT_EQ(calendars().state().calendars[1].color, 0xFF00FF00u);
  // It shares sort order 1 with Birthdays and Work and comes first by name, so it takes index 1,
  // behind home with order 0.
  runUntilDone(calendars().createCalendar("Aardvarks"));
  EXPECT_EQ(calendars().state().calendars[1].name, "Aardvarks");

  // A failed list load does not throw. It sets `error` and keeps the four calendars already there;
  // the next good load clears the error.
  listFails = true;
  runUntilDone(calendars().load());
  EXPECT_TRUE(calendars().state().error);
  EXPECT_EQ(calendars().state().calendars.size(), 4u);
  listFails = false;
  runUntilDone(calendars().load());
  EXPECT_FALSE(calendars().state().error);
}

}  // namespace
}  // namespace velmora::calendar
