/*
 * Converts between instants and calendar fields, and builds the day and month steps on that: an
 * instant is split into local fields, the fields are changed, and localTime joins them again. The
 * local conversions go through the one calendar in the formatter cache, which each call
 * repositions, so a result must be read before the next call. utcFields and daysInMonth use plain
 * arithmetic and leave that calendar alone.
 */
#include "clientcore/core/i18n/calendar_days.h"

#include <unicode/calendar.h>

#include "clientcore/core/i18n/formatter_cache.h"

namespace velmora::i18n {

namespace {

// ICU counts time in milliseconds since 1970 as a double, so anything finer than a millisecond is
// dropped here.
UDate toUDate(TimePoint time) {
  return static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

TimePoint fromUDate(UDate date) {
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      std::chrono::milliseconds(static_cast<std::int64_t>(date))));
}

// The returned reference is the shared calendar itself, set to this instant. The next use of the
// cache's calendar moves it.
icu::Calendar& calendarAt(TimePoint time) {
  icu::Calendar* calendar = FormatterCache::shared().calendar();
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(time), status);
  return *calendar;
}

}  // namespace

CivilDateTime localFields(TimePoint time) {
  icu::Calendar& calendar = calendarAt(time);
  UErrorCode status = U_ZERO_ERROR;
  CivilDateTime fields;
  fields.year = calendar.get(UCAL_EXTENDED_YEAR, status);
  // ICU numbers months from 0 and weekdays from 1 (Sunday), so both are shifted to the ranges
  // CivilDateTime promises.
  fields.month = calendar.get(UCAL_MONTH, status) + 1;
  fields.day = calendar.get(UCAL_DATE, status);
  fields.hour = calendar.get(UCAL_HOUR_OF_DAY, status);
  fields.minute = calendar.get(UCAL_MINUTE, status);
  fields.second = calendar.get(UCAL_SECOND, status);
  fields.weekday = calendar.get(UCAL_DAY_OF_WEEK, status) - UCAL_SUNDAY;
  return fields;
}

CivilDateTime utcFields(TimePoint time) {
  using namespace std::chrono;
  // floor, unlike a cast, rounds down before 1970 too: one second before the epoch becomes 31
  // December 1969, 23:59:59, not a negative time on 1 January.
  const sys_days date = floor<days>(time);
  const year_month_day ymd{date};
  const hh_mm_ss<seconds> clock{floor<seconds>(time - date)};
  CivilDateTime fields;
  fields.year = static_cast<int>(ymd.year());
  fields.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  fields.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  fields.hour = static_cast<int>(clock.hours().count());
  fields.minute = static_cast<int>(clock.minutes().count());
  fields.second = static_cast<int>(clock.seconds().count());
  fields.weekday = static_cast<int>(weekday{date}.c_encoding());
  return fields;
}

TimePoint localTime(const CivilDateTime& fields) {
  icu::Calendar* calendar = FormatterCache::shared().calendar();
  // Without the clear, fields left from the last use, such as the milliseconds, would leak into
  // the new instant.
  calendar->clear();
  calendar->set(UCAL_EXTENDED_YEAR, fields.year);
  calendar->set(UCAL_MONTH, fields.month - 1);
  calendar->set(UCAL_DATE, fields.day);
  calendar->set(UCAL_HOUR_OF_DAY, fields.hour);
  calendar->set(UCAL_MINUTE, fields.minute);
  calendar->set(UCAL_SECOND, fields.second);
  UErrorCode status = U_ZERO_ERROR;
  const UDate date = calendar->getTime(status);
  return fromUDate(date);
}

TimePoint localMidnight(TimePoint time) {
  CivilDateTime fields = localFields(time);
  fields.hour = fields.minute = fields.second = 0;
  return localTime(fields);
}

std::int32_t localDaysBetween(TimePoint from, TimePoint to) {
  UErrorCode status = U_ZERO_ERROR;
  // Julian day numbers count local dates one by one, so 23:50 to 00:10 the next night gives 1. The
  // first number is copied out before the second call moves the shared calendar.
  const std::int32_t start = calendarAt(from).get(UCAL_JULIAN_DAY, status);
  const std::int32_t end = calendarAt(to).get(UCAL_JULIAN_DAY, status);
  return end - start;
}

TimePoint addLocalDays(TimePoint time, std::int32_t days) {
  // CivilDateTime stops at whole seconds, so the rest is set aside and added back at the end.
  const auto fraction = time - std::chrono::floor<std::chrono::seconds>(time);
  CivilDateTime fields = localFields(time);
  fields.day += days;
  return localTime(fields) + fraction;
}

TimePoint addLocalMonths(TimePoint time, std::int32_t months) {
  const auto fraction = time - std::chrono::floor<std::chrono::seconds>(time);
  CivilDateTime fields = localFields(time);
  // Months are counted in one row from year 0: November 2024 plus 3 is 2024 * 12 + 10 + 3 = 24301,
  // which splits into year 2025 and remainder 1, February. The day is kept, so 31 January 2025
  // plus one month becomes 3 March.
  const std::int32_t index = fields.year * 12 + (fields.month - 1) + months;
  fields.year = index / 12;
  fields.month = index % 12 + 1;
  return localTime(fields) + fraction;
}

std::int32_t daysInMonth(std::int32_t year, std::int32_t month) {
  static constexpr std::int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month out of range gets 30 instead of reading outside the table.
  if (month < 1 || month > 12) return 30;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace velmora::i18n
