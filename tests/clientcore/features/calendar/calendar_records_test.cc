// The calendar's records, its day arithmetic in the user's zone and the timeline layout, without a display.
#include "clientcore/features/calendar/records/calendar_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/features/calendar/state/timeline_layout.h"
#include "engine/json/json_reader.h"
#include "tests/clientcore/l10n/icu_test_support.h"

namespace velmora::calendar {
namespace {

using i18n::LocalDate;
using i18n::test::ScopedTimeZone;
using nlohmann::json;

// Checks how search results and live JSON records become calendar items, how those items fall on
// days in the user's zone, and how timed items are laid out as blocks. Search readers take a
// current instant as an argument, so this fixed one keeps the fallback for undated records
// repeatable. Wall-clock helpers resolve against the zone in force when they are called, so tests
// that depend on a particular zone create a ScopedTimeZone before building their values. Most
// checks are tables of input and expected output, and the row's own text or a trace names the row
// that failed.
const TimePoint kNow = i18n::test::utc(2025, 3, 12, 15);

// The wall time is resolved when this runs, so a ScopedTimeZone has to exist before the call.
// Items may share the default id because the layout test matches blocks by index. allDay is set to
// false outright, since an empty value is a separate state that the records preserve.
CalendarItem timed(int hour, int minute, std::optional<int> duration, const std::string& id = "e") {
  CalendarItem item;
  item.id = id;
  item.kind = "event";
  item.startTime = i18n::localInstant(2025, 3, 12, hour, minute);
  item.durationMinutes = duration;
  item.allDay = false;
  return item;
}

TEST(CalendarRecords, CalendarKeysUpperCaseTheFirstCharacterOnly) {
  // The last row spells its accent as a separate combining character, and the key keeps it that
  // way: only the base letter changes, and nothing is composed. Text that starts with a digit, or
  // is empty, comes back as it was.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},       {"work", "Work"},   {"Work", "Work"}, {"WORK", "WORK"},
      {"été", "Été"}, {"ǆemal", "Ǆemal"}, {"1st", "1st"},   {"e\u0301cole", "E\u0301cole"},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(normalizeCalendarName(name), key) << name;
}

TEST(CalendarRecords, ColoursReadHexWithOrWithoutAlphaAndWriteBackWithout) {
  // Six digits get an opaque FF in front, while eight are read with alpha first, so 80FF0000 is
  // half-transparent red. Three digits are taken as a plain number, not doubled and given no
  // alpha. Nine digits do not fit 32 bits and yield the default, as do null, empty and non-hex
  // text. Trimming covers the no-break and ideographic spaces as well as ASCII ones.
  const std::vector<std::pair<std::optional<std::string>, Argb>> cases{
      {"#00ff00", 0xFF00FF00},     {"00FF00", 0xFF00FF00},
      {"  #1E88E5 ", 0xFF1E88E5},  {"\u00A0#1E88E5\u3000", 0xFF1E88E5},
      {"80FF0000", 0x80FF0000},    {"xyz", kDefaultCalendarColor},
      {"", kDefaultCalendarColor}, {std::nullopt, kDefaultCalendarColor},
      {"#ABC", 0x00000ABC},        {"123456789", kDefaultCalendarColor},
  };
  for (const auto& [text, color] : cases) EXPECT_EQ(parseHexColor(text), color) << text.value_or("(null)");
  EXPECT_EQ(colorToHex(0xFFFF0000), "#FF0000");
  // Alpha 80 is lost on writing, so reading #1E88E5 back gives 0xFF1E88E5 and not the colour that
  // was written.
  EXPECT_EQ(colorToHex(0x801E88E5), "#1E88E5");
}

TEST(CalendarRecords, SearchResultsBecomeItemsWithTheirSource) {
  const ScopedTimeZone zone("America/New_York");
  const CalendarItem action = CalendarItem::fromActionSearchResult(
      {{"action_item_id", "a1"}, {"title", "Call back"}, {"due_date", "2025-03-10T23:30:00-05:00"}}, kNow);
  // 23:30 at -05:00 is 04:30 UTC on the 11th, so the item moves off the written date of the 10th
  // and starts at local midnight of the 11th.
  EXPECT_EQ(i18n::localDateOf(action.startTime), (LocalDate{2025, 3, 11}));  // the UTC day
  EXPECT_EQ(i18n::localDateTimeOf(action.startTime).hour, 0);
  EXPECT_TRUE(action.isAllDay());
  EXPECT_EQ(action.source->type, "action");
  // Its source carries the day as a due date is written (the day's fields read as UTC), so the live merge
  // and the action item sheet put it on the same day.
  EXPECT_EQ(action.source->dueDate, 1741651200);  // 2025-03-11T00:00:00Z
  // Read as an instant, that due date is 20:00 on 10 March in New York. The day survives only
  // because fromSource takes the UTC day first and then finds local midnight for it.
  EXPECT_EQ(i18n::localDateOf(CalendarItem::fromSource(*action.source)->startTime), (LocalDate{2025, 3, 11}));

  // With no due date the start is the instant passed in, untouched and not moved to midnight, yet
  // the item still counts as all-day.
  const CalendarItem undated = CalendarItem::fromActionSearchResult({{"action_item_id", "a2"}}, kNow);
  EXPECT_EQ(undated.startTime, kNow);
  EXPECT_TRUE(undated.isAllDay());

  const json event{{"event_id", "e1"},
                   {"title", "Standup"},
                   {"start_time", "2025-03-12T09:00:00"},
                   {"duration_minutes", 0},
                   {"attendees", json::array({{{"name", "Ana"}, {"response_status", nullptr}}})},
                   {"category", "work"}};
  const CalendarItem standup = CalendarItem::fromEventSearchResult(event, kNow);
  EXPECT_EQ(i18n::localDateTimeOf(standup.startTime).hour, 9);  // no zone: local time
  // Zero is a real duration: the end exists and equals the start. A null duration, tried further
  // down, leaves the item without an end, so the two must not be merged.
  EXPECT_EQ(standup.endDateTime(), standup.startTime);
  EXPECT_EQ(standup.attendeeCount, 1);
  EXPECT_EQ(standup.calendarKey(), "Work");
  EXPECT_EQ(standup.source->endTime, standup.source->eventTime);
  json open = event;
  open["duration_minutes"] = nullptr;
  EXPECT_FALSE(CalendarItem::fromEventSearchResult(open, kNow).endDateTime());

  // Wrong types are refused, not repaired: a fractional duration is not rounded and an attendee
  // must be an object. A 64-bit nanosecond clock spans roughly 1677 to 2262, which leaves out both
  // 1012 and 2400. The largest 32-bit duration is a valid integer, so it takes a range check to
  // refuse it.
  for (const json& bad : {json{{"title", "no id"}}, json{{"event_id", "e"}, {"duration_minutes", 30.5}},
                          json{{"event_id", "e"}, {"start_time", "tomorrow"}},
                          json{{"event_id", "e"}, {"attendees", json::array({"Ana"})}},
                          // Beyond what the clock holds (a fuzzed input overflowed it), and endless.
                          json{{"event_id", "e"}, {"start_time", "1012-03-12T09:00:00"}},
                          json{{"event_id", "e"}, {"start_time", "2400-01-01"}},
                          json{{"event_id", "e"}, {"duration_minutes", 2147483647}},
                          json{{"event_id", "e"}, {"duration_minutes", -5}}}) {
    EXPECT_THROW(CalendarItem::fromEventSearchResult(bad, kNow), engine::JsonDecodeError) << bad.dump();
  }
}

TEST(CalendarRecords, LiveRecordsArePlacedByEventTimeOrDueDay) {
  const ScopedTimeZone zone("Europe/Berlin");
  CalendarSource event = CalendarSource::fromJson(
      {{"type", "event"}, {"id", "e1"}, {"event_time", 1741770000}, {"duration_minutes", 45}});
  const std::optional<CalendarItem> item = CalendarItem::fromSource(event);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->startTime, TimePoint(std::chrono::seconds(1741770000)));
  EXPECT_FALSE(item->allDay.has_value());  // absent stays absent

  // Without an event time the due date places the event, by the same UTC-day rule as a search
  // result, and makes it all-day.
  CalendarSource undatedEvent =
      CalendarSource::fromJson({{"type", "event"}, {"id", "e2"}, {"due_date", "2025-03-10T23:30:00-05:00"}});
  const std::optional<CalendarItem> dueDay = CalendarItem::fromSource(undatedEvent);
  ASSERT_TRUE(dueDay);
  EXPECT_EQ(i18n::localDateOf(dueDay->startTime), (LocalDate{2025, 3, 11}));
  EXPECT_TRUE(dueDay->isAllDay());

  // A live record with neither time gives no item at all, unlike an undated search result, which
  // falls back to the current instant.
  EXPECT_FALSE(CalendarItem::fromSource(CalendarSource::fromJson({{"type", "action"}, {"id", "a"}})));
  // The second attendee has no name, so the round trip also covers an absent optional inside a
  // list.
  event.attendees = {{"Ana", "ana@example.com"}, {std::nullopt, "leo@example.com"}};
  event.recurrenceMasterId = "m";
  EXPECT_EQ(CalendarSource::fromJson(event.toJson()), event) << "a record written reads back the same";
  EXPECT_THROW(CalendarSource::fromJson({{"id", "x"}}), engine::JsonDecodeError);
  // 10^15 seconds is far more than 64-bit nanoseconds can count, so the value has to be refused
  // before it is converted.
  EXPECT_THROW(CalendarSource::fromJson({{"type", "event"}, {"id", "x"}, {"event_time", 1000000000000000}}),
               engine::JsonDecodeError);
  // The second argument supplies the type when the record has none; without it the same record
  // throws.
  EXPECT_EQ(CalendarSource::fromJson({{"id", "x"}}, "event").type, "event");
  EXPECT_TRUE(CalendarSource::fromJson({{"type", "event"}, {"id", "x"}, {"recurrence_master_id", "m"}})
                  .belongsToSeries());
  EXPECT_FALSE(
      CalendarSource::fromJson({{"type", "event"}, {"id", "x"}, {"recurrence_type", ""}}).belongsToSeries());
}

TEST(CalendarRecords, OnlyOpenActionsBeforeTodayAreOverdue) {
  // No zone is fixed here because the start and today are both local, so the answer is the same in
  // whichever zone the test runs. An item with no status counts as open.
  CalendarItem action;
  action.kind = "action";
  action.startTime = i18n::localMidnight({2025, 3, 11});
  const LocalDate today{2025, 3, 12};
  EXPECT_TRUE(action.isOverdue(today));
  action.status = "completed";
  EXPECT_FALSE(action.isOverdue(today));
  action.status.reset();
  // Only the day is compared, so an action at 23:00 today is not overdue.
  action.startTime = i18n::localInstant(2025, 3, 12, 23, 0);
  EXPECT_FALSE(action.isOverdue(today));
  action.kind = "event";
  action.startTime = i18n::localMidnight({2025, 3, 1});
  EXPECT_FALSE(action.isOverdue(today));
}

// A link typed without a scheme opens as https; one that names another scheme is never opened.
TEST(CalendarRecords, MeetingLinksOpenAsHttpsOrNotAtAll) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"https://meet.example.com/abc", "https://meet.example.com/abc"},
      {"HTTPS://meet.example.com/abc", "HTTPS://meet.example.com/abc"},
      {"meet.example.com/abc", "https://meet.example.com/abc"},
      {"meet.example.com:8443/abc", "https://meet.example.com:8443/abc"},
      {"zoom.us", "https://zoom.us"},
      {"http://meet.example.com/abc", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"JavaScript:alert(1)", std::nullopt},
      {"mailto:ada@example.com", std::nullopt},
      {"data:text/html,<b>x</b>", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"ada@meet.example.com", std::nullopt},
      {"meet.example.com/a b", std::nullopt},
      {"https:///abc", std::nullopt},
      {"", std::nullopt},
  };
  // The predicate is checked on the same rows so that it cannot drift from the address. Among the
  // rows, a colon before a port number is not taken for a scheme, while user info, a space or an
  // empty host rules a link out.
  for (const auto& [link, address] : cases) {
    EXPECT_EQ(meetingLinkToOpen(link), address) << link;
    EXPECT_EQ(isOpenableMeetingLink(link), address.has_value()) << link;
  }
}

TEST(CalendarRecords, CalendarsReadTheirDefaultsAndLaterColoursOfOneKeyWin) {
  const Calendar plain = Calendar::fromJson({{"name", nullptr}});
  EXPECT_EQ(plain, (Calendar{.name = "", .color = kDefaultCalendarColor, .visible = true}));
  // "work" and "Work" normalize to one key. The later entry sets its colour, 2 over 1.
  CalendarsState state{.calendars = {Calendar{.name = "work", .color = 1, .visible = false},
                                     Calendar{.name = "Work", .color = 2},
                                     Calendar{.name = "Home", .color = 3}}};
  EXPECT_EQ(state.colorByKey(), (std::map<std::string, Argb>{{"Home", 3}, {"Work", 2}}));
  // Visibility does not follow the later-wins rule: one hidden calendar hides the key, although
  // the second "Work" is visible.
  EXPECT_EQ(state.hiddenKeys(), (std::set<std::string>{"Work"}));
  EXPECT_EQ(monthKeyOf(LocalDate{2025, 3, 9}), "2025-03");
  // The month is padded to two digits but the year is not padded to four.
  EXPECT_EQ(monthKeyOf(LocalDate{987, 11, 1}), "987-11");
  CalendarMonthData month;
  EXPECT_TRUE(month.itemsForDay(4).empty());
}

TEST(CalendarDates, DaysAreCalendarDaysAcrossADaylightSavingChange) {
  const ScopedTimeZone zone("Europe/Berlin");
  // Sunday 30 March 2025 has 23 hours in Berlin.
  const TimePoint saturday = i18n::localMidnight({2025, 3, 29});
  const TimePoint sunday = i18n::addLocalDays(saturday, 1);
  // Saturday and Sunday last 24 + 23 = 47 hours. Adding 48 hours would land at 01:00 on Monday, so
  // days must be stepped on the calendar.
  const TimePoint monday = i18n::addLocalDays(saturday, 2);
  EXPECT_EQ(i18n::localDateTimeOf(monday).hour, 0);
  EXPECT_EQ(monday - sunday, std::chrono::hours(23));
  EXPECT_EQ(i18n::localDateOf(i18n::addLocalDays(monday, -2)), (LocalDate{2025, 3, 29}));
  // 2:30 does not exist that night: it moves on by the gap.
  EXPECT_EQ(i18n::localDateTimeOf(i18n::localInstant(2025, 3, 30, 2, 30)).hour, 3);
  // Day 0 is the last of the month before; month 13 the next January.
  EXPECT_EQ(i18n::localDateOf(i18n::localInstant(2025, 3, 0)), (LocalDate{2025, 2, 28}));
  EXPECT_EQ(i18n::localDateOf(i18n::localInstant(2024, 13, 1)), (LocalDate{2025, 1, 1}));

  EXPECT_EQ(i18n::isoWeekdayOf({2024, 1, 7}), 7);
  EXPECT_EQ(i18n::isoWeekdayOf({2024, 1, 1}), 1);
  EXPECT_EQ(i18n::addDays({2024, 2, 28}, 2), (LocalDate{2024, 3, 1}));
  EXPECT_EQ(i18n::daysBetween({2024, 12, 30}, {2025, 1, 2}), 3);
  // This numbering has Sunday as 0, whereas isoWeekdayOf above gives Sunday 7, so the two cannot
  // be compared directly.
  EXPECT_EQ(i18n::firstDayOfWeekOf("en_US"), 0);
  EXPECT_EQ(i18n::firstDayOfWeekOf("de"), 1);
}

struct Block {
  double start, top, width, height;
};

// Widths come from the group. Two overlapping items get 100 / 2 = 50 px each, less 2 px, so 48. An
// item from 9:00 to 12:00 ties together two later ones that never meet, and all three get a column
// of their own. Touching ends do not overlap, and the 18 px minimum affects drawing only: the
// zero-length item at 9:00 keeps the full 98 px beside one that starts with it.
TEST(TimelineLayout, OverlappingItemsShareTheWidthInColumns) {
  const ScopedTimeZone zone("UTC");
  struct Case {
    const char* name;
    std::vector<CalendarItem> items;
    std::vector<Block> blocks;  // in the order of the items
  };
  // The week view's constants: 50 px an hour, 18 px at least, blocks 1 px in, a 100 px column.
  const std::vector<Case> cases{
      {"two that overlap", {timed(9, 0, 60), timed(9, 30, 60)}, {{1, 450, 48, 50}, {51, 475, 48, 50}}},
      {"one after the other", {timed(9, 0, 60), timed(10, 0, 60)}, {{1, 450, 98, 50}, {1, 500, 98, 50}}},
      {"the first keeps the group open",
       {timed(9, 0, 180), timed(9, 30, 30), timed(11, 0, 30)},
       {{1, 450, 100.0 / 3 - 2, 150},
        {1 + 100.0 / 3, 475, 100.0 / 3 - 2, 25},
        {1 + 200.0 / 3, 550, 100.0 / 3 - 2, 25}}},
      {"no duration counts as 30 minutes",
       {timed(9, 0, std::nullopt), timed(9, 20, 10)},
       {{1, 450, 48, 25}, {51, 450 + 50.0 / 3, 48, 18}}},
      {"midnight and a short one", {timed(0, 0, 5)}, {{1, 0, 98, 18}}},
      {"duration 0 ends where it starts",
       {timed(9, 0, 0), timed(9, 0, 30)},
       {{1, 450, 98, 18}, {1, 450, 98, 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TimelineBlock> blocks = layoutTimelineBlocks(c.items, 50, 18, 1, 100);
    ASSERT_EQ(blocks.size(), c.blocks.size());
    for (const TimelineBlock& block : blocks) {
      // Blocks may come back in another order than the items, so index leads to the expected one.
      const Block& want = c.blocks[block.index];
      EXPECT_NEAR(block.start, want.start, 1e-9) << block.index;
      EXPECT_NEAR(block.top, want.top, 1e-9) << block.index;
      EXPECT_NEAR(block.width, want.width, 1e-9) << block.index;
      EXPECT_NEAR(block.height, want.height, 1e-9) << block.index;
    }
  }
  EXPECT_TRUE(computeOverlapGroups({}).empty());
  // Taking 2 px from a 1 px column would go below zero, so the width stops at 0.
  EXPECT_EQ(layoutTimelineBlocks({timed(9, 0, 60)}, 50, 18, 0, 1).front().width, 0);
}

// At 17.55 px a line, 45 px holds two lines (35.1) and 60 px three (52.65), which go to title,
// time and location in turn. A compact block spends its lines on the title instead: 40 px gives
// two, and 200 px still gives three, the cap.
TEST(TimelineLayout, ABlockShowsWhatItsHeightHoldsAtLineHeight17_55) {
  struct Case {
    double height;
    bool compact, location;
    BlockContent content;
  };
  const std::vector<Case> cases{
      {30, false, true, {1, false, false}},  {45, false, true, {1, true, false}},
      {60, false, true, {1, true, true}},    {60, false, false, {1, true, false}},
      {20, true, false, {1, false, false}},  {40, true, false, {2, false, false}},
      {200, true, false, {3, false, false}},
  };
  for (const Case& c : cases) {
    const BlockContent content = timelineBlockContent(c.height, c.compact, c.location);
    EXPECT_EQ(content.titleLines, c.content.titleLines) << c.height;
    EXPECT_EQ(content.time, c.content.time) << c.height;
    EXPECT_EQ(content.location, c.content.location) << c.height;
  }
}

}  // namespace
}  // namespace velmora::calendar
