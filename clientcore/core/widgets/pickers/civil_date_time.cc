/*
 * Converts calendar dates to day counts and back with pure integer arithmetic, and uses GLib
 * date-times where the user's time zone matters: for the current wall-clock time and for the
 * instant of a chosen one.
 */
#include "clientcore/core/widgets/pickers/civil_date_time.h"

#include <glib.h>

#include <chrono>
#include <cstdint>

#include "clientcore/core/utils/local_time_zone.h"

namespace velmora::widgets {

// Howard Hinnant's days-from-civil algorithm.
long daysFromCivil(int year, int month, int day) {
  // Years run from March here, so the leap day comes last; January 2024 is month 10 of 2023.
  year -= month <= 2;
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yoe = year - era * 400;
  const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 has era 4, yoe 369, doy 306 and doe 135080, so 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

CivilDateTime civilFromDays(long days) {
  days += 719468;
  const long era = (days >= 0 ? days : days - 146096) / 146097;
  const long doe = days - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
  return {year, month, day, 0, 0};
}

CivilDateTime civilNow() {
  GDateTime* now = utils::localDateTimeNow();
  CivilDateTime out{g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now),
                    g_date_time_get_hour(now), g_date_time_get_minute(now)};
  g_date_time_unref(now);
  return out;
}

std::optional<utils::UtcInstant> localInstantOf(const CivilDateTime& civil) {
  GDateTime* local = utils::newLocalDateTime(civil.year, civil.month, civil.day, civil.hour, civil.minute, 0);
  // GLib returns null for a date-time it cannot build, which must be caught before the conversion.
  if (!local) return std::nullopt;
  const std::int64_t seconds = g_date_time_to_unix(local);
  g_date_time_unref(local);
  return utils::UtcInstant(std::chrono::seconds(seconds));
}

}  // namespace velmora::widgets
