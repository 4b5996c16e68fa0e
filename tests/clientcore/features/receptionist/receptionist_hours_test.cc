// The rules of the editor's opening hours and staff: reading and writing "HH:mm", which entry of a day is
// shown, how a change lands in the business hours and in a booking hours block, switching a day, what custom
// booking hours start from, a service's staff choice, staff ids made from names, the calendar's name and the
// calendars offered while one is typed.

#include "clientcore/features/receptionist/state/receptionist_hours.h"

#include <gtest/gtest.h>

#include "clientcore/features/receptionist/state/receptionist_staff.h"

namespace velmora::receptionist::hours {
namespace {

// Parsing is loose about form and strict about content. One-digit parts, blanks around either part
// and a leading plus pass, so " 7 : 30 " gives 7:30. A minus sign, hour 25, minute 60, a missing
// part, a third part or a fraction gives nullopt and no clamped time.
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
  // The text is streamed into the message because the loop shares one source line and a failure
  // would otherwise not tell which row broke.
  for (const Case& c : cases) EXPECT_EQ(parseHm(c.text), c.time) << c.text;
  EXPECT_EQ(formatHm({9, 0}), "09:00");
  EXPECT_EQ(formatHm({14, 5}), "14:05");
  EXPECT_EQ(weekdayNumber("mon"), 1);
  EXPECT_EQ(weekdayNumber("sun"), 7);
  // Day keys are matched with their case. The days count from 1, which leaves 0 free to mean "not
  // a day".
  EXPECT_EQ(weekdayNumber("Mon"), 0);
}

TEST(ReceptionistHours, TheLastEntryOfADayIsShownAndMissingDaysTakeTheirDefault) {
  // Monday stands twice, with another entry between the two, so the later one has to be found by
  // its key and not by its neighbour.
  const std::vector<DayHours> list{
      {"mon", "08:00", "12:00", false}, {"holiday", "", "", true}, {"mon", "10:00", "16:00", false}};
  EXPECT_EQ(shownDay(list, "mon", false), (DayHours{"mon", "10:00", "16:00", false}));
  // The last argument only becomes the closed flag of a day that has no entry. The times stay
  // empty and no default hours are made up.
  EXPECT_EQ(shownDay(list, "tue", false), (DayHours{"tue", "", "", false}));
  EXPECT_EQ(shownDay(list, "tue", true), (DayHours{"tue", "", "", true}));
}

TEST(ReceptionistHours, BusinessHoursChangeInPlaceAndBookingHoursMoveTheDayToTheEnd) {
  const std::vector<DayHours> list{
      {"mon", "09:00", "17:00", false}, {"tue", "09:00", "17:00", false}, {"holiday", "", "", true}};
  const DayHours tuesday{"tue", "10:00", "18:00", false};
  // Tuesday keeps index 1, so an edit does not reorder the list, and the holiday entry passes
  // through untouched.
  EXPECT_EQ(withDayHours(list, tuesday), (std::vector<DayHours>{list[0], tuesday, list[2]}));
  // A day without an entry has no place to keep and is appended.
  EXPECT_EQ(withDayHours(list, {"wed", "", "", true}),
            (std::vector<DayHours>{list[0], list[1], list[2], {"wed", "", "", true}}));
  // Here the old Tuesday is taken out first and the new one appended, which moves the holiday from
  // index 2 to index 1. The day still occurs once.
  EXPECT_EQ(withDayHoursLast(list, tuesday), (std::vector<DayHours>{list[0], list[2], tuesday}));
}

TEST(ReceptionistHours, SwitchingADayFillsEmptyTimesAndPickingOneOpensIt) {
  EXPECT_EQ(switchedOn({"mon", "", "", true}, true), (DayHours{"mon", "09:00", "17:00", false}));
  // Each empty time is filled by itself: the stored 07:00 stays and only the closing time takes
  // the default 17:00.
  EXPECT_EQ(switchedOn({"mon", "07:00", "", true}, true), (DayHours{"mon", "07:00", "17:00", false}));
  // Switching off sets the flag and keeps both times, so switching on again brings back 07:00 to
  // 11:00.
  EXPECT_EQ(switchedOn({"mon", "07:00", "11:00", false}, false), (DayHours{"mon", "07:00", "11:00", true}));
  // The flag picks the side, true for opening and false for closing. A picked time opens the day,
  // but the other side stays as it was, even when it is empty.
  EXPECT_EQ(withTime({"fri", "", "", true}, true, {14, 5}), (DayHours{"fri", "14:05", "", false}));
  // The side that was not picked is not rewritten either: "9:5" does not turn into "09:05".
  EXPECT_EQ(withTime({"fri", "9:5", "", false}, false, {18, 0}), (DayHours{"fri", "9:5", "18:00", false}));
}

TEST(ReceptionistHours, CustomBookingHoursStartFromTheCalendarThenTheBusinessThenAClosedWeek) {
  InboundAgent agent;
  // A fresh agent has neither calendar nor business hours, so the start is one closed entry for
  // each of the seven days.
  EXPECT_EQ(customHoursStart(bookingHoursBase(agent)).size(), 7u);
  for (const DayHours& day : customHoursStart({})) EXPECT_TRUE(day.closed && day.open.empty());
  agent.businessHours = {{"mon", "09:00", "17:00", false}};
  EXPECT_EQ(customHoursStart(bookingHoursBase(agent)), agent.businessHours);
  // Bindings that exist but hold no hours must not hide the business hours. The choice depends on
  // the hours being non-empty, not on the bindings being set.
  agent.calendarBindings = CalendarBindings{};
  EXPECT_EQ(bookingHoursBase(agent), agent.businessHours) << "bindings without hours";
  agent.calendarBindings->workingHours = {{"sat", "10:00", "14:00", false}};
  // The business hours are still set at this point, so this also shows that calendar hours take
  // precedence.
  EXPECT_EQ(bookingHoursBase(agent), agent.calendarBindings->workingHours);
}

TEST(ReceptionistHours, AStaffChoiceAddsOnceAndRemoves) {
  EXPECT_EQ(withStaffChoice({"a"}, "b", true), (std::vector<std::string>{"a", "b"}));
  // Choosing a member twice leaves one entry and the order unchanged.
  EXPECT_EQ(withStaffChoice({"a", "b"}, "b", true), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(withStaffChoice({"a", "b"}, "a", false), std::vector<std::string>{"b"});
  EXPECT_EQ(withStaffChoice({}, "a", false), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora::receptionist::hours

namespace velmora::receptionist::staff {
namespace {

TEST(ReceptionistStaff, StaffIdsFollowTheNameUntilTheUserSetsOne) {
  // A run of characters outside a-z and 0-9 becomes one underscore after lower-casing. An accented
  // letter falls into such a run, so "María" gives "mar_a".
  EXPECT_EQ(slugifyEmployeeId("María López"), "emp_mar_a_l_pez");
  // Runs at either end are dropped, and the dot and blank inside count as one run.
  EXPECT_EQ(slugifyEmployeeId("  Dr. Bob  "), "emp_dr_bob");
  // With nothing left to name, the result is empty and not a bare "emp_".
  EXPECT_EQ(slugifyEmployeeId("***"), "");
  EXPECT_EQ(slugifyEmployeeId("Desk 2"), "emp_desk_2");

  EmployeeBinding member = newEmployee();
  EXPECT_TRUE(member.active);
  EXPECT_TRUE(member.workingHours.empty());
  member = renamed(member, "Maria");
  EXPECT_EQ(member.employeeId, "emp_maria");
  // The id is still the one made from "Maria", so it follows the new name.
  member = renamed(member, "Maria Rossi");
  EXPECT_EQ(member.employeeId, "emp_maria_rossi");
  member = renamed(member, "");
  EXPECT_EQ(member.employeeId, "") << "a cleared name clears the id that followed it";
  // "desk1" does not come from the current, empty name. That marks it as the user's own, and the
  // next rename leaves it alone.
  member.employeeId = "desk1";
  member = renamed(member, "Maria");
  EXPECT_EQ(member.employeeId, "desk1");
  EXPECT_EQ(member.displayName, "Maria");
}

TEST(ReceptionistStaff, ACalendarNameIsTheAppsOwnCalendarAndKeepsAutoCreate) {
  CalendarBindings start = defaultCalendar();
  EXPECT_EQ(start.slotDurationMinutes, 30);
  start.autoCreate = true;
  start.provider = "google";
  // The start carries another provider and a set autoCreate, so the test shows which of the two is
  // overwritten and which survives.
  const CalendarBindings named = withCalendarName(start, "Front desk", "Front desk");
  EXPECT_EQ(named.calendarName, "Front desk");
  EXPECT_EQ(named.calendarId, "Front desk");
  EXPECT_EQ(named.provider, "internal");
  EXPECT_TRUE(named.useInternalStore);
  EXPECT_TRUE(named.autoCreate);
}

TEST(ReceptionistStaff, CalendarSuggestionsAreNamedCalendarsInNameOrder) {
  // Three of the seven elements have a usable name. An empty name, a number, a bare text and an
  // object without a name are each skipped without failing the rest.
  const nlohmann::json answer = nlohmann::json::array({{{"name", "Front desk"}},
                                                       {{"name", " back office "}},
                                                       {{"name", ""}},
                                                       {{"name", 3}},
                                                       "junk",
                                                       {{"id", "x"}},
                                                       {{"name", "Ärzte"}}});
  const std::vector<CalendarSuggestion> all = calendarSuggestionsFrom(answer);
  std::vector<std::string> names;
  for (const CalendarSuggestion& one : all) names.push_back(one.name);
  // The order ignores case, since by bytes "Front desk" would come before "back office". The name
  // with the umlaut comes last.
  EXPECT_EQ(names, (std::vector<std::string>{"back office", "Front desk", "Ärzte"}));
  // The answer gave no id, so the trimmed name stands in for it.
  EXPECT_EQ(all[0].id, "back office");
  EXPECT_EQ(all[0].provider, "internal");
  EXPECT_EQ(matchingCalendars(all, " DESK ").size(), 1u);
  EXPECT_EQ(matchingCalendars(all, "").size(), 3u);
  // Ignoring case has to reach beyond ASCII for "ärz" to find "Ärzte".
  EXPECT_EQ(matchingCalendars(all, "ärz").size(), 1u);
  EXPECT_TRUE(calendarSuggestionsFrom(nlohmann::json("nothing")).empty());
}

}  // namespace
}  // namespace velmora::receptionist::staff
