/*
 * Converts between instants and local wall times through the one calendar of the shared
 * FormatterCache, and does pure date arithmetic on a count of days since 1970-01-01. The calendar
 * is shared mutable state, so each conversion sets its time or clears it before reading. Day steps
 * and weekdays avoid the calendar: daysFromCivil and civilFromDays are inverses, and addDays,
 * daysBetween and isoWeekdayOf build on them. When the calendar cannot be built, the results fall
 * back to the 1970 defaults.
 */
#include "clientcore/core/i18n/local_dates.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "clientcore/core/i18n/formatter_cache.h"

namespace velmora::i18n {
namespace {

UDate toUDate(TimePoint time) {
  return static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

TimePoint fromUDate(UDate date) {
  // The clock counts nanoseconds (some 292 years either side of 1970); ICU's range is far wider.
  constexpr double kLimit = 9.2e12;  // milliseconds
  // 9.2e12 ms is 9.2e18 ns, just under the 9.22e18 a signed 64-bit count can hold, so the cast
  // below cannot overflow.
  date = std::clamp(date, -kLimit, kLimit);
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      std::chrono::milliseconds(static_cast<long long>(std::floor(date)))));
}

long daysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end. 1970-01-01 thus becomes year
  // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

LocalDate civilFromDays(long z) {
  z += 719468;
  // Division truncates toward zero, so negative values are shifted first to round down; doe then
  // stays within 0..146096.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365: for doe 135080 this is (135080 - 92 + 3 - 0) /
  // 365 = 369.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

}  // namespace

LocalDateTime localDateTimeOf(TimePoint time) {
  icu::Calendar* calendar = FormatterCache::shared().calendar();
  if (!calendar) return {};
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toUDate(time), status);
  LocalDateTime out;
  // The extended year runs on through zero and below, as daysFromCivil expects, whereas UCAL_YEAR
  // restarts in each era.
  out.year = calendar->get(UCAL_EXTENDED_YEAR, status);
  out.month = calendar->get(UCAL_MONTH, status) + 1;
  out.day = calendar->get(UCAL_DATE, status);
  out.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
  out.minute = calendar->get(UCAL_MINUTE, status);
  out.second = calendar->get(UCAL_SECOND, status);
  out.isoWeekday = isoWeekdayOf(out.date());
  return out;
}

LocalDate localDateOf(TimePoint time) { return localDateTimeOf(time).date(); }

TimePoint localInstant(int year, int month, int day, int hour, int minute, int second) {
  icu::Calendar* calendar = FormatterCache::shared().calendar();
  if (!calendar) return {};
  UErrorCode status = U_ZERO_ERROR;
  // Drops the fields left by the previous use; without it the milliseconds of an earlier setTime
  // would leak into the result.
  calendar->clear();
  calendar->setLenient(true);
  calendar->set(UCAL_EXTENDED_YEAR, year);
  calendar->set(UCAL_MONTH, month - 1);
  calendar->set(UCAL_DATE, day);
  calendar->set(UCAL_HOUR_OF_DAY, hour);
  calendar->set(UCAL_MINUTE, minute);
  calendar->set(UCAL_SECOND, second);
  const UDate date = calendar->getTime(status);
  if (U_FAILURE(status)) return {};
  return fromUDate(date);
}

TimePoint localMidnight(LocalDate date) { return localInstant(date.year, date.month, date.day); }

TimePoint startOfLocalDay(TimePoint time) { return localMidnight(localDateOf(time)); }

LocalDate addDays(LocalDate date, int days) {
  return civilFromDays(daysFromCivil(date.year, date.month, date.day) + days);
}

int daysBetween(LocalDate from, LocalDate to) {
  return static_cast<int>(daysFromCivil(to.year, to.month, to.day) -
                          daysFromCivil(from.year, from.month, from.day));
}

int isoWeekdayOf(LocalDate date) {
  // 1970-01-01 was a Thursday (4).
  const long days = daysFromCivil(date.year, date.month, date.day);
  // Adding 7 keeps the remainder positive for days before 1970: day -1 gives (-1 + 7 + 3) % 7 = 2,
  // a Wednesday.
  const long shifted = ((days % 7) + 7 + 3) % 7;  // 0 = Monday
  return static_cast<int>(shifted) + 1;
}

int firstDayOfWeekOf(std::string_view localeTag) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(std::string(localeTag).c_str());
  // Needs a calendar of its own, because the shared one has the root locale's week rules. Failure
  // reads as Sunday.
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
  if (U_FAILURE(status) || !calendar) return 0;
  const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
  if (U_FAILURE(status)) return 0;
  return (static_cast<int>(first) - 1) % 7;  // UCAL_SUNDAY is 1
}

}  // namespace velmora::i18n
