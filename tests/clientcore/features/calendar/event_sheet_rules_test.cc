// The event sheet's rules without a window: the record an open sheet follows, whether a copy from the
// service matches what the sheet shows, the first day ahead of a weekly rule, and what a new event sends.
#include "clientcore/features/calendar/state/event_sheet_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/features/calendar/api/calendar_requests.h"
#include "engine/json/json_reader.h"
#include "tests/clientcore/l10n/icu_test_support.h"

namespace velmora::calendar {
namespace {

using i18n::LocalDate;
using i18n::test::ScopedTimeZone;
using nlohmann::json;

// Checks the event sheet's rules as plain function calls, with no service or widget involved. Most
// tests start from the fixed event built here, change one thing and compare the outcome; `shownOf`
// turns such an event into the fields an open sheet would show. Other tests fill an `EventDraft`
// and inspect the JSON bodies it makes for creating and updating. The start is computed from local
// time, so a test that depends on the zone sets a `ScopedTimeZone` before it builds any event.
CalendarSource standup() {
  CalendarSource event;
  event.type = "event";
  event.id = "standup";
  event.title = "Standup";
  event.description = "Daily";
  event.durationMinutes = 30;
  event.createdAt = "2025-03-01T08:00:00Z";
  event.eventTime = std::chrono::duration_cast<std::chrono::seconds>(
                        i18n::localInstant(2025, 3, 12, 9, 30).time_since_epoch())
                        .count();
  return event;
}

// Fills in what the record leaves out: absent text becomes empty, an absent length 60 minutes, an
// absent sync flag true. For `standup()`, which has no location, the sheet shows "" and keeps its
// own 30 minutes.
EventSheetFields shownOf(const CalendarSource& event) {
  return {.title = event.title,
          .description = event.description.value_or(""),
          .location = event.location.value_or(""),
          .conferenceLink = event.conferenceLink.value_or(""),
          .allDay = event.allDay.value_or(false),
          .syncToExternal = event.syncToExternal.value_or(true),
          .durationMinutes = event.durationMinutes.value_or(60),
          .start = event.eventTime.value_or(0)};
}

TEST(EventSheetRules, AServerCopyMatchesOnlyWhenEveryComparedFieldIsEqual) {
  const ScopedTimeZone zone("Europe/Berlin");
  const CalendarSource base = standup();
  const EventSheetFields shown = shownOf(base);
  // The untouched copy has to match first; otherwise a false in the table below could not be put
  // down to the one change made there.
  EXPECT_TRUE(eventMatchesLocal(base, shown));

  struct Case {
    const char* what;
    std::function<void(CalendarSource&)> change;
    bool matches;
  };
  // The start is compared by the minute: 09:30:20 still matches 09:30, while 09:31 does not. A
  // copy without a start matches as well. Calendar, contact and attendees are not compared, so a
  // change in them alone leaves the copy matching.
  const std::vector<Case> cases{
      {"another title", [](CalendarSource& e) { e.title = "Standup!"; }, false},
      {"a title with a trailing space", [](CalendarSource& e) { e.title = "Standup "; }, false},
      {"no description", [](CalendarSource& e) { e.description.reset(); }, false},
      {"a location", [](CalendarSource& e) { e.location = "Room 1"; }, false},
      {"a meeting link", [](CalendarSource& e) { e.conferenceLink = "https://meet.example.com/a"; }, false},
      {"all day", [](CalendarSource& e) { e.allDay = true; }, false},
      {"an absent length counts as none", [](CalendarSource& e) { e.durationMinutes.reset(); }, false},
      {"one minute later", [](CalendarSource& e) { *e.eventTime += 60; }, false},
      {"some seconds later, the same minute", [](CalendarSource& e) { *e.eventTime += 20; }, true},
      {"no start at all", [](CalendarSource& e) { e.eventTime.reset(); }, true},
      {"another calendar", [](CalendarSource& e) { e.category = "Family"; }, true},
      {"another contact", [](CalendarSource& e) { e.actor = "+4915112345678"; }, true},
      {"an attendee",
       [](CalendarSource& e) {
         e.attendees.push_back({std::nullopt, "maya@example.com"});
       },
       true},
  };
  for (const Case& one : cases) {
    // Each case changes a fresh copy, so changes do not add up from row to row.
    CalendarSource server = base;
    one.change(server);
    EXPECT_EQ(eventMatchesLocal(server, shown), one.matches) << one.what;
  }
}

TEST(EventSheetRules, TheFeedsCopyComesFirstThenTheCachedMonths) {
  CalendarSource cached = standup();
  CalendarState calendar;
  auto month = std::make_shared<CalendarMonthData>();
  const std::optional<CalendarItem> item = CalendarItem::fromSource(cached);
  ASSERT_TRUE(item);
  // Filed under day 12 of "2025-03", the local day on which `standup()` starts.
  month->items[12].push_back(*item);
  calendar.monthCache["2025-03"] = month;

  ActionsFeedState feed;
  // The feed is still empty here, so the answer can only come from the cached month.
  EXPECT_EQ(liveCalendarEvent(feed, calendar, "standup")->title, "Standup");
  EXPECT_FALSE(liveCalendarEvent(feed, calendar, "other"));
  EXPECT_FALSE(liveCalendarEvent(feed, calendar, ""));

  // Same id, different title: both sources now hold "standup", and the title tells which one was
  // returned.
  json listed = cached.toJson();
  listed["title"] = "Standup (from the feed)";
  feed.items.push_back(ActionResponse::fromJson(engine::JsonReader(listed)));
  EXPECT_EQ(liveCalendarEvent(feed, calendar, "standup")->title, "Standup (from the feed)");
}

TEST(EventSheetRules, AWeeklyRuleStartsOnItsNextDayAhead) {
  const ScopedTimeZone zone("Europe/Berlin");
  // Wednesday 12 March 2025, 10:00.
  const TimePoint now = i18n::localInstant(2025, 3, 12, 10, 0);
  struct Case {
    std::vector<int> days;
    int hour;
    std::optional<LocalDate> expected;
  };
  // With now at Wednesday 10:00 and Wednesday as day 3, 11:00 is still ahead and gives the 12th,
  // while 09:00 has passed and gives 12 + 7 = 19. For days 1 and 5, Friday is two days off and
  // Monday five, so the 14th wins whatever the order in the list. No days give no date.
  const std::vector<Case> cases{
      {{3}, 11, LocalDate{2025, 3, 12}},    // today, still ahead
      {{3}, 9, LocalDate{2025, 3, 19}},     // today, already past: a week later
      {{1, 5}, 9, LocalDate{2025, 3, 14}},  // Friday comes before Monday
      {{0}, 9, LocalDate{2025, 3, 16}},     // Sunday is day 0
      {{}, 9, std::nullopt},
  };
  for (const Case& one : cases) EXPECT_EQ(closestFutureDate(one.days, one.hour, 0, now), one.expected);
  // Across the change to summer time (30 March): the next Monday is still a calendar day.
  EXPECT_EQ(closestFutureDate({1}, 9, 0, i18n::localInstant(2025, 3, 29, 12)), (LocalDate{2025, 3, 31}));
}

TEST(EventSheetRules, ANewEventSendsItsRuleAndZoneAndAnUpdateNeither) {
  EventDraft draft;
  draft.title = "Yoga";
  draft.category = "Personal";
  draft.eventTime = 1741770000;
  draft.timezone = "Europe/Berlin";
  // Days are given as numbers and sent as two-letter codes, so 1 and 5 have to come out as "MO"
  // and "FR".
  draft.recurrence = RecurrenceConfig{}.copyWith({.byDay = std::vector<int>{1, 5},
                                                  .count = 10,
                                                  .frequency = RecurrenceFrequency::weekly,
                                                  .interval = 2});
  const json created = draft.createBody();
  EXPECT_EQ(created["recurrence_frequency"], "weekly");
  EXPECT_EQ(created["recurrence_interval"], 2);
  EXPECT_EQ(created["recurrence_by_day"], json::array({"MO", "FR"}));
  EXPECT_EQ(created["recurrence_count"], 10);
  EXPECT_EQ(created["timezone"], "Europe/Berlin");
  // The draft still holds its rule and zone at this point, so their absence below is the doing of
  // `updateBody` and not of an empty draft.
  const json updated = draft.updateBody("all");
  for (const char* key : {"recurrence_frequency", "recurrence_interval", "recurrence_by_day", "timezone"})
    EXPECT_FALSE(updated.contains(key)) << key;

  // A default rule has no repetition, so it must leave the body as if no rule had been set.
  draft.recurrence = RecurrenceConfig{};
  EXPECT_FALSE(draft.createBody().contains("recurrence_frequency")) << "a rule that does not repeat";
}

// Sending "sync_to_external": false makes the service take the event out of the user's Google or Outlook
// calendar, so only an explicit false from the record (or the user) may send it.
TEST(EventSheetRules, AnEventIsSyncedUnlessItSaysOtherwise) {
  EXPECT_EQ(EventDraft{}.createBody()["sync_to_external"], true) << "a new event";
  CalendarSource event = standup();
  // `standup()` never sets the flag, so this follows an absent value from the record through the
  // draft into the body, where it has to become true.
  EXPECT_EQ(EventDraft::of(event).updateBody(std::nullopt)["sync_to_external"], true) << "no flag";
  EXPECT_TRUE(eventMatchesLocal(event, shownOf(event))) << "an absent flag reads as the switch on";
  event.syncToExternal = false;
  EXPECT_EQ(EventDraft::of(event).updateBody(std::nullopt)["sync_to_external"], false);
  // The sync flag is left out of these fields and keeps its default. Title, description, length
  // and start equal the event's, so the record's explicit false is what has to break the match.
  EXPECT_FALSE(eventMatchesLocal(
      event,
      {.title = event.title, .description = "Daily", .durationMinutes = 30, .start = *event.eventTime}));
}

TEST(EventSheetRules, AnAllDayEventSendsNoLengthAndNoCalendarReadsUncategorized) {
  EventDraft draft;
  draft.title = "Trip";
  draft.durationMinutes = 60;
  EXPECT_EQ(draft.createBody()["category"], "Uncategorized");
  // Shows that the length is sent while the event has hours, so its absence below is due to
  // `allDay` alone.
  EXPECT_EQ(draft.createBody()["duration_minutes"], 60);
  draft.allDay = true;
  // The draft keeps its 60 minutes after `allDay` is set; both bodies have to drop them when they
  // are built.
  for (const json& body : {draft.createBody(), draft.updateBody(std::nullopt)}) {
    EXPECT_FALSE(body.contains("duration_minutes")) << body.dump();
    EXPECT_EQ(body["all_day"], true);
  }
}

}  // namespace
}  // namespace velmora::calendar
