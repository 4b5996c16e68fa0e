#pragma once

// Calendar days in the user's time zone, through ICU's Gregorian calendar in the default zone (the one the
// date texts use): the local date and wall time of an instant, the instant of a local wall time, and days
// added as calendar days, so that a day across a daylight-saving change is 23 or 25 hours long and a month
// or year boundary is crossed by the calendar, never by 24-hour steps. Like the formatting helpers, these run
// on the main loop only.
//
//   const LocalDateTime now = localDateTimeOf(std::chrono::system_clock::now());
//   const TimePoint weekLater = addLocalDays(localMidnight({now.year, now.month, now.day}), 7);

#include <chrono>
#include <compare>
#include <string_view>

#include "clientcore/core/i18n/calendar_days.h"

namespace velmora::i18n {

using TimePoint = std::chrono::system_clock::time_point;

struct LocalDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend auto operator<=>(const LocalDate&, const LocalDate&) = default;
};

struct LocalDateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int isoWeekday = 4;  // 1 = Monday .. 7 = Sunday
  LocalDate date() const { return {year, month, day}; }
};

LocalDateTime localDateTimeOf(TimePoint time);
LocalDate localDateOf(TimePoint time);

// The instant of a local wall time. Fields past their range roll over as the calendar counts (day 0 is the
// last day of the month before, month 13 the January after); a wall time that a daylight-saving change skips
// moves forward by the gap.
TimePoint localInstant(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
TimePoint localMidnight(LocalDate date);
// Local midnight of the day the instant falls on.
TimePoint startOfLocalDay(TimePoint time);
// addLocalDays and daysInMonth: calendar_days.h.

// Pure date arithmetic (no zone involved).
LocalDate addDays(LocalDate date, int days);
int daysBetween(LocalDate from, LocalDate to);
int isoWeekdayOf(LocalDate date);  // 1 = Monday .. 7 = Sunday

// The locale's first day of the week, 0 = Sunday .. 6 = Saturday ("en_US" 0, "de" 1, "ar" 6).
int firstDayOfWeekOf(std::string_view localeTag);

}  // namespace velmora::i18n
