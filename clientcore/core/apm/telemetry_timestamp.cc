/*
 * Splits a UTC instant into a calendar date and a time of day, and prints both with three or six
 * fraction digits.
 */
#include "clientcore/core/apm/telemetry_timestamp.h"

#include <cstdio>

namespace velmora {

std::string formatTelemetryTimestamp(TelemetryTime time) {
  using namespace std::chrono;
  // floor rounds towards the past, so the time of day is never negative: one microsecond before
  // 1970 becomes 1969-12-31 23:59:59.999999.
  const sys_days day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss<microseconds> clock(time - day);
  const auto micros = static_cast<long long>(clock.subseconds().count());
  char text[48];
  const int year = static_cast<int>(date.year());
  // Whole milliseconds take the short form: 125000 prints as ".125", 0 as ".000" and 125250 as
  // ".125250".
  const int written =
      micros % 1000 == 0
          ? std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lld.%03lldZ", year,
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                          static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                          static_cast<long long>(clock.seconds().count()), micros / 1000)
          : std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lld.%06lldZ", year,
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                          static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                          static_cast<long long>(clock.seconds().count()), micros);
  // A negative result from snprintf marks an error and gives an empty string.
  return std::string(text, written > 0 ? static_cast<std::size_t>(written) : 0);
}

TelemetryTime telemetryNow() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

}  // namespace velmora
