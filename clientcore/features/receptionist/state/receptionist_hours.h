#pragma once

// The rules of the editor's opening hours (the business's, a service's, a staff member's, the calendar's),
// without widgets. A list of DayHours holds at most one entry per weekday as far as the editor shows it: of
// several entries of one day the last is shown, and entries of no weekday stay in the list unshown.
//
//   const DayHours monday = shownDay(agent.businessHours, "mon", /*closedByDefault=*/false);
//   agent.businessHours = withDayHours(agent.businessHours, switchedOn(monday, true));

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/features/receptionist/records/inbound_agent.h"

namespace velmora::receptionist::hours {

inline constexpr std::array<std::string_view, 7> kWeekdays{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
inline constexpr std::string_view kDefaultOpen = "09:00";
inline constexpr std::string_view kDefaultClose = "17:00";

struct HourMinute {
  int hour = 0;
  int minute = 0;
  bool operator==(const HourMinute&) const = default;
};

// "H:M" with an hour 0..23 and a minute 0..59, each an integer with an optional sign and blanks around it;
// anything else is no time.
std::optional<HourMinute> parseHm(std::string_view text);
// Two digits each: 9:00 gives "09:00".
std::string formatHm(HourMinute time);
// 1 for "mon" ... 7 for "sun", 0 for anything else.
int weekdayNumber(std::string_view day);

// The day's entry as shown: the last of that day, else open with no times (business hours) or closed with
// no times (custom booking hours).
DayHours shownDay(const std::vector<DayHours>& list, std::string_view day, bool closedByDefault);
// The business hours' change: the first entry of the same day replaced in place, else the entry appended.
std::vector<DayHours> withDayHours(std::vector<DayHours> list, const DayHours& hours);
// A booking hours block's change: the entries of the other days in their order, then the changed day.
std::vector<DayHours> withDayHoursLast(const std::vector<DayHours>& list, const DayHours& hours);
// Switching a day on opens it and fills empty times with 09:00 and 17:00; off closes it and keeps the times.
DayHours switchedOn(DayHours hours, bool on);
// A picked opening or closing time, which also opens the day.
DayHours withTime(DayHours hours, bool opening, HourMinute time);

// The list a service's (or staff member's) custom booking hours start from when switched on: a copy of
// `base`, else seven closed days.
std::vector<DayHours> customHoursStart(const std::vector<DayHours>& base);
// The calendar's working hours when the receptionist has calendar bindings with some, else its business
// hours.
std::vector<DayHours> bookingHoursBase(const InboundAgent& agent);

// A service row's staff choice: the id added (once) or removed.
std::vector<std::string> withStaffChoice(std::vector<std::string> ids, const std::string& id, bool chosen);

}  // namespace velmora::receptionist::hours
