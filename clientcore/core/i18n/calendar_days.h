#pragma once

// Calendar arithmetic in the user's time zone, on ICU's Gregorian calendar of that zone: the local fields of
// an instant, the instant of local fields, local midnights, whole calendar days between two instants, and
// steps of days, months and years that keep the wall-clock time. A day at a daylight-saving change has 23 or
// 25 hours, so nothing here steps by fixed 24-hour periods.
//
//   const CivilDateTime today = localFields(now);
//   const TimePoint nextWeek = addLocalDays(now, 7);          // the same clock time seven dates later
//   const std::int32_t days = localDaysBetween(now, due);     // 1 for tomorrow, whatever its length
//
// Like the date formats, these use the formatter cache's calendar and run on the main loop only.

#include <chrono>
#include <cstdint>

namespace velmora::i18n {

using TimePoint = std::chrono::system_clock::time_point;

// A date and a time of day as a calendar shows them. `month` is 1 to 12, `weekday` 0 (Sunday) to 6.
struct CivilDateTime {
  std::int32_t year = 1970;
  std::int32_t month = 1;
  std::int32_t day = 1;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t weekday = 4;
  bool operator==(const CivilDateTime&) const = default;
};

// The fields of `time` in the user's zone, and in UTC.
CivilDateTime localFields(TimePoint time);
CivilDateTime utcFields(TimePoint time);

// The instant of the local date and time (`weekday` is not read). Fields out of range roll over (day 32 is
// the first of the next month); a clock time that a daylight-saving change skips moves forward by the gap.
TimePoint localTime(const CivilDateTime& fields);

// The local midnight that starts the date of `time`.
TimePoint localMidnight(TimePoint time);

// The number of calendar dates from the local date of `from` to that of `to`: 1 from any time today to any
// time tomorrow, negative backwards.
std::int32_t localDaysBetween(TimePoint from, TimePoint to);

// `time` moved by whole local dates, months or years at the same clock time. A month or year step onto a
// date the month lacks (31 April, 29 February) rolls over like localTime().
TimePoint addLocalDays(TimePoint time, std::int32_t days);
TimePoint addLocalMonths(TimePoint time, std::int32_t months);

// The days of the month `month` (1 to 12) of `year` has.
std::int32_t daysInMonth(std::int32_t year, std::int32_t month);

}  // namespace velmora::i18n
