// The rules of the editor's opening hours: reading and writing "HH:mm", which entry of a day is shown,
// how a change lands in the business hours and in a booking hours block, switching a day, what custom booking
// hours start from, and a service's staff choice.

#include "clientcore/features/inbound_agents/state/receptionist_hours.h"

#include <gtest/gtest.h>

namespace velmora::receptionist_hours {
namespace {

// A time needs exactly one colon with a whole number on each side. Spaces around a number, a plus
// sign and a single digit are accepted, so " 7 : 30 " reads as 7:30, while "25:00", "12:60" and
// "-1:00" fall outside the day and give no value.
TEST(ReceptionistHours, ReadsAndWritesTimesOfDay) {
  struct Case {
    const char* text;
    std::optional<HourMinute> time;
  };
  const std::vector<Case> cases{
      {"09:00", HourMinute{9, 0}},
      {"9:5", HourMinute{9, 5}},
      {" 7 : 30 ", HourMinute{7, 30}},
      {"+8:00", HourMinute{8, 0}},
      {"23:59", HourMinute{23, 59}},
      {"25:00", std::nullopt},
      {"12:60", std::nullopt},
      {"-1:00", std::nullopt},
      {"12", std::nullopt},
      {"1:2:3", std::nullopt},
      {"", std::nullopt},
      {"ab:cd", std::nullopt},
      {":30", std::nullopt},
      {"9.5:00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseHm(c.text), c.time) << c.text;
  // Writing pads both numbers to two digits, so a time read from "9:5" is written back as "09:05".
  EXPECT_EQ(formatHm({9, 0}), "09:00");
  EXPECT_EQ(formatHm({14, 5}), "14:05");
  // Weekdays count from Monday as 1 to Sunday as 7. The match is case-sensitive, and 0 marks a
  // name that is no weekday.
  EXPECT_EQ(weekdayNumber("mon"), 1);
  EXPECT_EQ(weekdayNumber("sun"), 7);
  EXPECT_EQ(weekdayNumber("Mon"), 0);
}

TEST(ReceptionistHours, TheLastEntryOfADayIsShownAndMissingDaysTakeTheirDefault) {
  // Two "mon" entries with another key between them show that the later one wins, wherever it
  // stands. The last argument of shownDay only matters when the day has no entry: it becomes the
  // closed flag of the blank day returned.
  const std::vector<DayHours> list{
      {"mon", "08:00", "12:00", false}, {"holiday", "", "", true}, {"mon", "10:00", "16:00", false}};
  EXPECT_EQ(shownDay(list, "mon", false), (DayHours{"mon", "10:00", "16:00", false}));
  EXPECT_EQ(shownDay(list, "tue", false), (DayHours{"tue", "", "", false}));
  EXPECT_EQ(shownDay(list, "tue", true), (DayHours{"tue", "", "", true}));
}

// withDayHours replaces an existing entry where it stands and appends a day the list lacks.
// withDayHoursLast takes the old entry out and appends the new one, so tuesday ends up behind
// "holiday".
TEST(ReceptionistHours, BusinessHoursChangeInPlaceAndBookingHoursMoveTheDayToTheEnd) {
  const std::vector<DayHours> list{
      {"mon", "09:00", "17:00", false}, {"tue", "09:00", "17:00", false}, {"holiday", "", "", true}};
  const DayHours tuesday{"tue", "10:00", "18:00", false};
  EXPECT_EQ(withDayHours(list, tuesday), (std::vector<DayHours>{list[0], tuesday, list[2]}));
  EXPECT_EQ(withDayHours(list, {"wed", "", "", true}),
            (std::vector<DayHours>{list[0], list[1], list[2], {"wed", "", "", true}}));
  EXPECT_EQ(withDayHoursLast(list, tuesday), (std::vector<DayHours>{list[0], list[2], tuesday}));
}

// Switching on fills only the times that are empty, so "07:00" stays and just the closing time
// becomes 17:00. Switching off keeps both times for a later switch on. In withTime the flag picks
// the opening (true) or closing (false) time; the other one stays as it was written, even "9:5".
TEST(ReceptionistHours, SwitchingADayFillsEmptyTimesAndPickingOneOpensIt) {
  EXPECT_EQ(switchedOn({"mon", "", "", true}, true), (DayHours{"mon", "09:00", "17:00", false}));
  EXPECT_EQ(switchedOn({"mon", "07:00", "", true}, true), (DayHours{"mon", "07:00", "17:00", false}));
  EXPECT_EQ(switchedOn({"mon", "07:00", "11:00", false}, false), (DayHours{"mon", "07:00", "11:00", true}));
  EXPECT_EQ(withTime({"fri", "", "", true}, true, {14, 5}), (DayHours{"fri", "14:05", "", false}));
  EXPECT_EQ(withTime({"fri", "9:5", "", false}, false, {18, 0}), (DayHours{"fri", "9:5", "18:00", false}));
}

TEST(ReceptionistHours, CustomBookingHoursStartFromTheCalendarThenTheBusinessThenAClosedWeek) {
  InboundAgent agent;
  // A new agent has neither calendar nor business hours, so the base is empty and the start is a
  // full week of seven closed days.
  EXPECT_EQ(customHoursStart(bookingHoursBase(agent)).size(), 7u);
  for (const DayHours& day : customHoursStart({})) EXPECT_TRUE(day.closed && day.open.empty());
  agent.businessHours = {{"mon", "09:00", "17:00", false}};
  EXPECT_EQ(customHoursStart(bookingHoursBase(agent)), agent.businessHours);
  // Bindings that exist but hold no hours must not hide the business hours; the calendar takes
  // over only once its own list has entries.
  agent.calendarBindings = CalendarBindings{};
  EXPECT_EQ(bookingHoursBase(agent), agent.businessHours) << "bindings without hours";
  agent.calendarBindings->workingHours = {{"sat", "10:00", "14:00", false}};
  EXPECT_EQ(bookingHoursBase(agent), agent.calendarBindings->workingHours);
}

// The choice behaves as an ordered set: a new id goes to the end, adding one that is present
// changes nothing, and removing one that is absent is no error.
TEST(ReceptionistHours, AStaffChoiceAddsOnceAndRemoves) {
  EXPECT_EQ(withStaffChoice({"a"}, "b", true), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(withStaffChoice({"a", "b"}, "b", true), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(withStaffChoice({"a", "b"}, "a", false), std::vector<std::string>{"b"});
  EXPECT_EQ(withStaffChoice({}, "a", false), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora::receptionist_hours
