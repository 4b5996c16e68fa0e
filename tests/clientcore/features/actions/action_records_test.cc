// The action and event record as the service and the live events send it, its day rules in the user's zone,
// the pages that keep their readable items, the repeat rule's summary and occurrences (across a
// daylight-saving change), and the series grouping of the lists.
#include <gtest/gtest.h>

#include <memory>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/models/actions/action_pages.h"
#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/models/actions/recurrence_config.h"
#include "clientcore/features/actions/state/recurring_grouper.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "tests/clientcore/l10n/icu_test_support.h"

namespace velmora {
namespace {

using actions::RecurringGrouper;
using i18n::test::ScopedTimeZone;
using i18n::test::utc;
using nlohmann::json;

// The given keys replace or join the basic ones at the top level, so record({{"id", 7}}) has the
// number 7 where "a1" stood. A null is stored as a null and takes no key away.
json record(json extra = json::object()) {
  json item = {{"type", "action"},
               {"id", "a1"},
               {"title", "Call back"},
               {"category", "Work"},
               {"created_at", "2024-03-01T10:00:00Z"}};
  item.update(extra);
  return item;
}

ActionResponse read(const json& body) { return ActionResponse::fromJson(engine::JsonReader(body)); }

// The JSON fields hold whole seconds since 1970, so a moment built with utc() or localTime()
// passes through here before it goes into a record.
std::int64_t seconds(std::chrono::system_clock::time_point t) { return epochSeconds(t); }

TEST(ActionRecord, readsTheFieldsAndTheirDefaults) {
  const ActionResponse item = read(record({{"actor", nullptr},
                                           {"Actor", "+15551234567"},
                                           {"call_sid", nullptr},
                                           {"all_day", nullptr},
                                           {"event_time", 1700000000}}));
  EXPECT_EQ(item.actor, "+15551234567") << "the fallback key when actor is null";
  // A null reads as the field's plain default, here an empty text and below it false. The sync
  // flag is different: left out, it stays without a value, so "not said" can be told from "no".
  EXPECT_EQ(item.callSid, "");
  EXPECT_FALSE(item.allDay);
  EXPECT_FALSE(item.syncToExternal.has_value());
  EXPECT_TRUE(item.attendees.empty());
  EXPECT_EQ(item.eventTime, 1700000000);
  EXPECT_EQ(read(record({{"actor", ""}, {"Actor", "x"}})).actor, "") << "an empty actor stays";
  // 10:00 at two hours ahead of UTC is 08:00 UTC, so the offset has to be taken off and not
  // dropped.
  EXPECT_EQ(read(record({{"created_at", "2024-03-01T10:00:00+02:00"}})).createdAt,
            std::chrono::sys_days{std::chrono::year{2024} / 3 / 1} + std::chrono::hours{8});
  // The record written back reads the same.
  const ActionResponse full = read(record({{"attendees", json::array({{{"name", "Bo"}, {"email", "a@b.c"}}})},
                                           {"organizer", {{"name", "Ann"}}},
                                           {"is_recurring", true},
                                           {"recurrence_end", 0},
                                           {"due_date", 1710113400}}));
  EXPECT_EQ(read(full.toJson()), full);
  // The extra parentheses are for the macro: the preprocessor does not see braces as a group and
  // would split the arguments at the commas inside them.
  EXPECT_EQ((EventAttendee{"", "a@b.c"}.toJson()), (json{{"email", "a@b.c"}}))
      << "an empty name is not written";
}

TEST(ActionRecord, refusesMembersOfTheWrongType) {
  const std::vector<json> bad = {
      [] {
        // The helper can only add or replace keys, so a body that lacks one is built first and
        // loses the key afterwards.
        json j = record();
        j.erase("created_at");
        return j;
      }(),
      [] {
        json j = record();
        j.erase("id");
        return j;
      }(),
      record({{"title", 3}}),
      record({{"status", 1}}),
      record({{"event_time", "soon"}}),
      record({{"all_day", "yes"}}),
      record({{"organizer", "Ann"}}),
      record({{"attendees", json::array({"Ann"})}}),
      record({{"attendees", json::array({{{"response_status", 2}}})}}),
  };
  // One bad attendee refuses the whole record, unlike a bad record in a page, which costs only
  // itself. The kind of error is left open here; only the unreadable date below is tied to
  // FormatError.
  for (const json& body : bad) EXPECT_ANY_THROW(read(body)) << body.dump();
  EXPECT_THROW(read(record({{"created_at", "yesterday"}})), FormatError);
}

TEST(ActionRecord, dueDatesAreFloatingAndCountCalendarDays) {
  // The zone needs a name: an unnamed temporary would end with this statement, before the local
  // times below are worked out.
  const ScopedTimeZone zone("America/New_York");
  // 2024-03-10 23:30 "UTC" is 23:30 on 10 March wherever the user is (New York changed its clocks that day).
  const ActionResponse due = read(record({{"due_date", seconds(utc(2024, 3, 10, 23, 30))}}));
  // A plain conversion of 23:30 UTC would show 19:30 in New York, four hours behind after the
  // change. The expected 23:30 shows that the fields are carried over as they stand.
  const i18n::CivilDateTime shown = i18n::localFields(*due.dueDateDateTime());
  EXPECT_EQ((std::array{shown.year, shown.month, shown.day, shown.hour, shown.minute}),
            (std::array{2024, 3, 10, 23, 30}));

  const auto today = i18n::localTime({.year = 2024, .month = 3, .day = 10, .hour = 8});
  struct Case {
    int day;
    bool overdue, dueToday, thisWeek;
  };
  // Seen from 10 March, day 16 is six days on and still within the week, and day 17 is out. Day 9
  // is overdue and does not count as this week, although it is only a day away.
  for (const Case& c : {Case{9, true, false, false}, Case{10, false, true, true},
                        Case{16, false, false, true}, Case{17, false, false, false}}) {
    const ActionResponse item = read(record({{"due_date", seconds(utc(2024, 3, c.day, 12))}}));
    EXPECT_EQ(item.isOverdue(today), c.overdue) << c.day;
    EXPECT_EQ(item.isDueToday(today), c.dueToday) << c.day;
    EXPECT_EQ(item.isDueThisWeek(today), c.thisWeek) << c.day;
  }
  // The date, 9 March, has passed, but a completed item is not overdue.
  EXPECT_FALSE(
      read(record({{"due_date", seconds(utc(2024, 3, 9, 12))}, {"status", "completed"}})).isOverdue(today));
  // 01:00 UTC on 10 March is 20:00 on 9 March in New York, so a plain conversion would put this
  // item on the day before and call it overdue.
  EXPECT_FALSE(read(record({{"due_date", seconds(utc(2024, 3, 10, 1))}})).isOverdue(today))
      << "due earlier today is not overdue";
}

TEST(ActionRecord, seriesAndInstances) {
  const auto now = std::chrono::system_clock::now();
  // An end of 0 means no end, the same as a missing one in the next check. Read as a moment it
  // would be 1970, and the series would count as over.
  EXPECT_TRUE(read(record({{"is_recurring", true}, {"recurrence_end", 0}})).isSeriesActive(now));
  EXPECT_TRUE(read(record({{"is_recurring", true}})).isSeriesActive(now));
  EXPECT_FALSE(
      read(record({{"is_recurring", true}, {"recurrence_end", seconds(now) - 1}})).isSeriesActive(now));
  EXPECT_FALSE(read(record({{"is_recurring", false}})).isSeriesActive(now));
  const ActionResponse exception = read(record({{"recurrence_type", "exception"}}));
  // Neither this body nor the next sets is_recurring or a master id: the recurrence type alone
  // makes the record an instance.
  EXPECT_TRUE(exception.isRecurringInstance() && exception.isRecurringException());
  const ActionResponse materialized = read(record({{"recurrence_type", "materialized"}}));
  EXPECT_TRUE(materialized.isRecurringInstance() && !materialized.isRecurringException());
  // Wild times from the service never overflow the clock.
  EXPECT_NO_THROW((void)read(record({{"event_time", INT64_MAX}, {"due_date", INT64_MIN}})).dueDateDateTime());
  // Held at the clock's ends, in order (years 1 and 9999 no longer fit its nanoseconds).
  EXPECT_LT(fromEpochSeconds(-62135596800), fromEpochSeconds(0));
  // A signed 64-bit count of nanoseconds reaches about 292 years either side of 1970. A plain
  // multiplication would overflow here and could land on the wrong side of 0, which these two
  // comparisons would show.
  EXPECT_GT(fromEpochSeconds(253402300799), fromEpochSeconds(0));
  // A time well inside the range comes back to the second, so holding at the ends does not touch
  // ordinary values.
  EXPECT_EQ(epochSeconds(fromEpochSeconds(1'700'000'000)), 1'700'000'000);
}

TEST(ActionPages, keepTheReadableItemsOfAPage) {
  const json page = {{"items", json::array({record(), record({{"id", 7}}), record({{"id", "a3"}})})},
                     {"next_cursor", "c2"},
                     {"has_more", true}};
  const AllCategoriesResponse all = AllCategoriesResponse::fromJson(engine::JsonReader(page));
  // The check has to stop the test when it fails, because the next line reads the second item.
  // That item was third in the page, so positions in the result are not positions in the answer.
  ASSERT_EQ(all.items.size(), 2u) << "the malformed item is skipped, the rest kept";
  EXPECT_EQ(all.items[1].id, "a3");
  EXPECT_EQ(all.nextCursor, "c2");
  // Only single items are skipped. A cursor that is not a text, or an items member that is not a
  // list, fails the whole page.
  EXPECT_ANY_THROW(AllCategoriesResponse::fromJson(engine::JsonReader(json{{"next_cursor", 5}})));
  EXPECT_ANY_THROW(AllCategoriesResponse::fromJson(engine::JsonReader(json{{"items", "x"}})));
  const PagedActionsResponse feed = PagedActionsResponse::fromJson(
      engine::JsonReader(json{{"items", json::array()}, {"next_cursor", "c"}}));
  EXPECT_FALSE(feed.nextCursor) << "the feed's cursor is nextCursor";
  // The feed is more lenient than the page above: items that are not a list read as an empty page,
  // where AllCategoriesResponse throws.
  EXPECT_TRUE(PagedActionsResponse::fromJson(engine::JsonReader(json{{"items", 3}, {"nextCursor", "c"}}))
                  .items.empty());
  const CategorizedActionsResponse sections = CategorizedActionsResponse::fromJson(engine::JsonReader(
      json{{"pending_actions", json::array({record()})}, {"next_cursors", {{"past_events", "p"}}}}));
  EXPECT_EQ(sections.pendingActions.size(), 1u);
  // One section's cursor is enough for any() to be true, and the sections that sent none do not
  // stand in its way.
  EXPECT_TRUE(sections.nextCursors.any());
}

class RecurrenceSummary : public ::testing::Test {
 protected:
  std::unique_ptr<AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::Locale{"en"});
};

TEST_F(RecurrenceSummary, namesTheRuleInOneLine) {
  RecurrenceConfig weekly;
  weekly.frequency = RecurrenceFrequency::weekly;
  // Days count from Monday as 1, so 1, 3 and 5 are Monday, Wednesday and Friday.
  weekly.byDay = {1, 3, 5};
  EXPECT_EQ(weekly.toDisplayString(*texts, "en"), "Weekly on Mon, Wed, Fri");
  weekly.interval = 2;
  weekly.count = 10;
  EXPECT_EQ(weekly.toDisplayString(*texts, "en"), "Every 2 weeks on Mon, Wed, Fri, 10 times");
  RecurrenceConfig monthly;
  monthly.frequency = RecurrenceFrequency::monthly;
  monthly.byMonthDay = 15;
  // A count of 0 is no limit: the line below names the end date and says nothing of "0 times".
  monthly.count = 0;
  // Noon keeps the date on 30 June whether it is read in UTC or in a zone less than twelve hours
  // away from it.
  monthly.until = utc(2024, 6, 30, 12);
  EXPECT_EQ(monthly.toDisplayString(*texts, "en"), "Monthly on day 15, until Jun 30, 2024");
  EXPECT_EQ(RecurrenceConfig{}.toDisplayString(*texts, "en"), "Does not repeat");
  EXPECT_EQ(RecurrenceConfig{}.copyWith({.clearCount = true, .count = 3}).count, std::nullopt)
      << "the clear flag wins";
}

TEST(RecurrenceOccurrences, keepTheClockTimeAcrossADaylightSavingChange) {
  const ScopedTimeZone zone("Europe/Berlin");
  RecurrenceConfig daily;
  daily.frequency = RecurrenceFrequency::daily;
  // 09:00 in Berlin on 29 March 2024; the clocks went forward on 31 March.
  const auto first = i18n::localTime({.year = 2024, .month = 3, .day = 29, .hour = 9});
  const std::vector<ActionTime> starts =
      recurrenceOccurrences(daily, first, i18n::localTime({.year = 2024, .month = 4, .day = 2, .hour = 23}));
  // The range runs to 23:00 on 2 April, so it takes in 29, 30 and 31 March and 1 and 2 April. The
  // check must stop the test on failure, since the starts are indexed below.
  ASSERT_EQ(starts.size(), 5u);
  for (const ActionTime start : starts) EXPECT_EQ(i18n::localFields(start).hour, 9);
  // 09:00 on 30 March is 08:00 UTC and 09:00 on 31 March is 07:00 UTC. Stepping by a fixed 24
  // hours would give 10:00 from the 31st on.
  EXPECT_EQ(starts[2] - starts[1], std::chrono::hours(23)) << "the night of the change has 23 hours";

  RecurrenceConfig monthly;
  monthly.frequency = RecurrenceFrequency::monthly;
  monthly.count = 4;
  const auto jan31 = i18n::localTime({.year = 2024, .month = 1, .day = 31, .hour = 10});
  std::vector<int> months;
  // The range of 400 days reaches into March 2025, past the 31sts of August, October and December,
  // so the count ends the list and not the range. A skipped month uses up none of the count: four
  // starts reach July.
  for (const ActionTime start : recurrenceOccurrences(monthly, jan31, jan31 + std::chrono::hours(24 * 400)))
    months.push_back(i18n::localFields(start).month);
  EXPECT_EQ(months, (std::vector<int>{1, 3, 5, 7})) << "months without a 31st are skipped; the count ends it";

  RecurrenceConfig weekly;
  weekly.frequency = RecurrenceFrequency::weekly;
  // The days are given out of order on purpose of the check below: the starts come in order of
  // time, not in the order of this list.
  weekly.byDay = {5, 1};
  const auto wednesday = i18n::localTime({.year = 2024, .month = 3, .day = 27, .hour = 18});
  std::vector<int> days;
  for (const ActionTime start :
       recurrenceOccurrences(weekly, wednesday, wednesday + std::chrono::hours(24 * 8)))
    days.push_back(i18n::localFields(start).day);
  // The start itself, a Wednesday, is not among the rule's days and gives no occurrence. The range
  // ends on Thursday 4 April, just before the next Friday.
  EXPECT_EQ(days, (std::vector<int>{29, 1})) << "Friday 29 March, then Monday 1 April";
}

ActionResponse event(std::string id, std::int64_t time, bool recurring, std::string master = "") {
  json body = record({{"type", "event"}, {"id", id}, {"event_time", time}, {"is_recurring", recurring}});
  // Without a master the key is left out altogether, not sent as an empty text.
  if (!master.empty()) body["recurrence_master_id"] = master;
  return read(body);
}

TEST(RecurringGrouping, groupsSeriesAndKeepsOrder) {
  std::vector<ActionResponse> series = {event("x3", 300, true, "X"), event("x1", 100, true, "X"),
                                        event("x2", 200, true, "X")};
  // The display text is empty on x3 and not set on x1, the earliest, so the group has to look past
  // its first instance to find "Daily" on x2.
  series[0].recurrenceDisplay = "";
  series[2].recurrenceDisplay = "Daily";
  const std::vector<actions::RecurringEventGroup> groups = RecurringGrouper::groupRecurringEvents(series);
  ASSERT_EQ(groups.size(), 1u);
  // The events go in at times 300, 100 and 200, so x1 first and x3 last shows that a group sorts
  // its instances by time.
  EXPECT_EQ(groups[0].firstInstance.id, "x1");
  EXPECT_EQ(groups[0].instanceCount(), 3u);
  EXPECT_EQ(groups[0].instances[2].id, "x3");
  EXPECT_EQ(groups[0].recurrenceDisplay, "Daily");
  EXPECT_EQ(RecurringGrouper::groupRecurringEvents({event("X", 50, true), event("x9", 60, true, "X")}).size(),
            1u)
      << "a master without a master id groups with the instances that name it";

  // The group stands where its first listed member, x2, stood, and x1 joins it there: four events
  // become three entries. The times 5, 200 and 1 are out of order, so the list is not sorted
  // again.
  const std::vector<actions::TimelineEntry> collapsed = RecurringGrouper::collapseRecurringPreserveOrder(
      {event("A", 5, false), event("x2", 200, true, "X"), event("B", 1, false), event("x1", 100, true, "X")});
  ASSERT_EQ(collapsed.size(), 3u);
  EXPECT_EQ(std::get<ActionResponse>(collapsed[0]).id, "A");
  EXPECT_EQ(std::get<actions::RecurringEventGroup>(collapsed[1]).instances.size(), 2u);
  EXPECT_EQ(std::get<ActionResponse>(collapsed[2]).id, "B");

  // Here the entries are sorted by time: the series is passed second but comes out first, as 0 is
  // before 50. A single recurring record already makes a group.
  const std::vector<actions::TimelineEntry> timeline =
      RecurringGrouper::createMixedTimeline({event("A", 50, false), read(record({{"is_recurring", true}}))});
  EXPECT_TRUE(std::holds_alternative<actions::RecurringEventGroup>(timeline.front()))
      << "a series without a time sorts as 0";
  EXPECT_TRUE(RecurringGrouper::createMixedTimeline({}).empty());
}

TEST(OutcomeFormat, wordsCategoriesActorsAndDays) {
  const std::unique_ptr<AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::Locale{"en"});
  EXPECT_EQ(categoryDisplayName("  Work ", *texts), "Work");
  // The no-break space and the ideographic space take several bytes in UTF-8, so a trim that tests
  // single bytes for ASCII blanks would leave them in.
  EXPECT_EQ(categoryDisplayName("\u00A0Work\u3000", *texts), "Work");
  for (const std::optional<std::string>& name :
       {std::optional<std::string>{}, std::optional<std::string>{""},
        std::optional<std::string>{"Uncategorized"}, std::optional<std::string>{"\u2003Uncategorized\u00A0"}})
    EXPECT_EQ(categoryDisplayName(name, *texts), "Uncategorized");
  for (const char* personal : {"personal", "PERSONAL", "   ", "\u00A0\u3000"})
    EXPECT_TRUE(isPersonalActor(personal)) << personal;
  EXPECT_TRUE(isPersonalActor(std::nullopt));
  // Blank names count as personal, but the word itself is compared with its spaces, so a padded
  // "Personal" is another actor.
  for (const char* other : {" Personal", "Personal ", "Ann"}) EXPECT_FALSE(isPersonalActor(other)) << other;
  EXPECT_TRUE(looksLikePhoneNumber("+1 (555) 123-4567"));
  EXPECT_FALSE(looksLikePhoneNumber("0555123456"));
  EXPECT_FALSE(looksLikePhoneNumber("12345"));

  const ScopedTimeZone zone("Europe/Berlin");
  // The scope gets a bare pointer to the texts, so they must outlive it. With the flag true the
  // times below read in 24-hour form.
  const i18n::FormatScope scope{i18n::Locale{"en"}, true, texts.get()};
  const auto now = i18n::localTime({.year = 2024, .month = 3, .day = 10, .hour = 8});
  EXPECT_EQ(formatOutcomeWhen(
                scope, i18n::localTime({.year = 2024, .month = 3, .day = 10, .hour = 14, .minute = 30}), now),
            "Today at 14:30");
  // 09:00 on 9 March is only 23 hours before now, yet it reads as yesterday: the calendar day
  // decides, not the hours gone by.
  EXPECT_EQ(formatOutcomeWhen(scope, i18n::localTime({.year = 2024, .month = 3, .day = 9, .hour = 9}), now),
            "Yesterday at 09:00");
  EXPECT_EQ(formatOutcomeWhen(scope, i18n::localTime({.year = 2023, .month = 3, .day = 16, .hour = 9}), now),
            "Mar 16, 2023 at 09:00");
}

}  // namespace
}  // namespace velmora
