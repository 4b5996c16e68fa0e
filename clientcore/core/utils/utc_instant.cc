#include "clientcore/core/utils/utc_instant.h"

#include <glib.h>

#include "clientcore/core/utils/local_time_zone.h"

namespace velmora::utils {

namespace {

std::optional<UtcInstant> parse(std::string_view text, GTimeZone* defaultZone) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string terminated(text);
  GDateTime* parsed = g_date_time_new_from_iso8601(terminated.c_str(), defaultZone);
  if (!parsed) return std::nullopt;
  const UtcInstant instant{std::chrono::seconds(g_date_time_to_unix(parsed)) +
                           std::chrono::microseconds(g_date_time_get_microsecond(parsed))};
  g_date_time_unref(parsed);
  // An offset may carry a time at the edge of the calendar into the year 0 or 10000 in UTC, which has no
  // four-digit form to be written back in.
  using namespace std::chrono;
  const year utcYear = year_month_day(floor<days>(instant)).year();
  if (utcYear < year(1) || utcYear > year(9999)) return std::nullopt;
  return instant;
}

}  // namespace

std::optional<UtcInstant> parseUtcInstant(std::string_view text) { return parse(text, nullptr); }

std::optional<UtcInstant> parseDateTime(std::string_view text) {
  // A text with its own offset needs no default zone: the local one is read (from the system's zone file)
  // only for a text without.
  if (std::optional<UtcInstant> zoned = parse(text, nullptr)) return zoned;
  GTimeZone* local = newLocalTimeZone();
  std::optional<UtcInstant> instant = parse(text, local);
  g_time_zone_unref(local);
  return instant;
}

std::optional<std::chrono::system_clock::time_point> systemTimeOf(UtcInstant instant) {
  constexpr auto kHeld =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::duration::max());
  const std::chrono::microseconds sinceEpoch = instant.time_since_epoch();
  if (sinceEpoch > kHeld || sinceEpoch < -kHeld) return std::nullopt;
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant);
}

std::string formatUtcInstant(UtcInstant instant) {
  const auto micros = instant.time_since_epoch().count();
  gint64 seconds = micros / 1000000;
  gint64 fraction = micros % 1000000;
  if (fraction < 0) {
    fraction += 1000000;
    seconds -= 1;
  }
  GDateTime* whole = g_date_time_new_from_unix_utc(seconds);
  if (!whole) return {};
  GDateTime* exact = g_date_time_add(whole, fraction);
  g_date_time_unref(whole);
  if (!exact) return {};
  gchar* text = g_date_time_format_iso8601(exact);
  g_date_time_unref(exact);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace velmora::utils
