/*
 * Parses and formats clock times and edits lists of day entries, as free functions that keep no
 * state. The editing functions return a changed day or list, so nothing takes effect until the
 * caller stores the result. A typical change runs from shownDay through switchedOn or withTime
 * into withDayHours or withDayHoursLast.
 */
#include "clientcore/features/receptionist/state/receptionist_hours.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "clientcore/core/utils/text_trim.h"

namespace velmora::receptionist::hours {
namespace {

std::optional<int> integer(std::string_view text) {
  text = utils::trimWhiteSpace(text);
  // std::from_chars accepts a minus sign but no plus, so a leading plus is dropped here; a lone
  // "+" then counts as empty.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text: "9a" stops at the "a" and is refused, as is a value too
  // large for int.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<HourMinute> parseHm(std::string_view text) {
  const std::size_t colon = text.find(':');
  // Exactly one colon is required, so "9:30:00" is refused rather than read as 9:30.
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
    return std::nullopt;
  const std::optional<int> hour = integer(text.substr(0, colon));
  const std::optional<int> minute = integer(text.substr(colon + 1));
  if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
  return HourMinute{*hour, *minute};
}

std::string formatHm(HourMinute time) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", time.hour, time.minute);
  return text;
}

int weekdayNumber(std::string_view day) {
  const auto found = std::find(kWeekdays.begin(), kWeekdays.end(), day);
  return found == kWeekdays.end() ? 0 : static_cast<int>(found - kWeekdays.begin()) + 1;
}

DayHours shownDay(const std::vector<DayHours>& list, std::string_view day, bool closedByDefault) {
  for (auto at = list.rbegin(); at != list.rend(); ++at) {
    if (at->day == day) return *at;
  }
  return DayHours{.day = std::string(day), .closed = closedByDefault};
}

std::vector<DayHours> withDayHours(std::vector<DayHours> list, const DayHours& hours) {
  for (DayHours& entry : list) {
    if (entry.day == hours.day) {
      entry = hours;
      return list;
    }
  }
  list.push_back(hours);
  return list;
}

std::vector<DayHours> withDayHoursLast(const std::vector<DayHours>& list, const DayHours& hours) {
  std::vector<DayHours> out;
  for (const DayHours& entry : list) {
    // Drops all entries of the changed day, so duplicates collapse into the single one appended
    // below.
    if (entry.day != hours.day) out.push_back(entry);
  }
  out.push_back(hours);
  return out;
}

DayHours switchedOn(DayHours hours, bool on) {
  hours.closed = !on;
  if (on) {
    // Each time is filled on its own: a day stored with "08:00" and no closing time becomes 08:00
    // to 17:00.
    if (hours.open.empty()) hours.open = kDefaultOpen;
    if (hours.close.empty()) hours.close = kDefaultClose;
  }
  return hours;
}

DayHours withTime(DayHours hours, bool opening, HourMinute time) {
  (opening ? hours.open : hours.close) = formatHm(time);
  hours.closed = false;
  return hours;
}

std::vector<DayHours> customHoursStart(const std::vector<DayHours>& base) {
  if (!base.empty()) return base;
  std::vector<DayHours> week;
  for (std::string_view day : kWeekdays) week.push_back(DayHours{.day = std::string(day), .closed = true});
  return week;
}

std::vector<DayHours> bookingHoursBase(const InboundAgent& agent) {
  if (agent.calendarBindings && !agent.calendarBindings->workingHours.empty())
    return agent.calendarBindings->workingHours;
  return agent.businessHours;
}

std::vector<std::string> withStaffChoice(std::vector<std::string> ids, const std::string& id, bool chosen) {
  const auto found = std::find(ids.begin(), ids.end(), id);
  if (chosen && found == ids.end()) ids.push_back(id);
  // Removes every copy of the id, so a list that arrived with duplicates does not keep one.
  if (!chosen) std::erase(ids, id);
  return ids;
}

}  // namespace velmora::receptionist::hours
