/*
 * Keeps one GLib time zone for the process and builds local dates on it. The three date functions
 * each take a reference from newLocalTimeZone, create the date and drop the reference again. A
 * mutex guards the kept zone and the TZ value it belongs to, which must change together.
 */
#include "clientcore/core/utils/local_time_zone.h"

#include <mutex>
#include <optional>
#include <string>

namespace velmora::utils {
namespace {

struct KeptZone {
  std::mutex mutex;
  GTimeZone* zone = nullptr;
  std::optional<std::string> readFor;  // the TZ it was read for; none when TZ was unset
};

KeptZone& kept() {
  static KeptZone* one = new KeptZone;  // never destroyed: dates may be read while the program exits
  return *one;
}

}  // namespace

GTimeZone* newLocalTimeZone() {
  const char* tz = g_getenv("TZ");
  KeptZone& k = kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  // An unset TZ and an empty one count as different: readFor is nullopt for the first and "" for
  // the second.
  const bool same = k.zone && (tz ? k.readFor && *k.readFor == tz : !k.readFor);
  if (!same) {
    // This drops only the cache's reference; callers still holding the old zone keep it alive.
    if (k.zone) g_time_zone_unref(k.zone);
    k.zone = g_time_zone_new_local();
    k.readFor = tz ? std::optional<std::string>(tz) : std::nullopt;
  }
  return g_time_zone_ref(k.zone);
}

GDateTime* localDateTimeFromUnix(std::int64_t unixSeconds) {
  GDateTime* utc = g_date_time_new_from_unix_utc(unixSeconds);
  // GLib gives null for seconds outside its date range.
  if (!utc) return nullptr;
  GTimeZone* zone = newLocalTimeZone();
  GDateTime* local = g_date_time_to_timezone(utc, zone);
  g_time_zone_unref(zone);
  g_date_time_unref(utc);
  return local;
}

GDateTime* newLocalDateTime(int year, int month, int day, int hour, int minute, double seconds) {
  GTimeZone* zone = newLocalTimeZone();
  GDateTime* local = g_date_time_new(zone, year, month, day, hour, minute, seconds);
  g_time_zone_unref(zone);
  return local;
}

GDateTime* localDateTimeNow() {
  GTimeZone* zone = newLocalTimeZone();
  GDateTime* now = g_date_time_new_now(zone);
  g_time_zone_unref(zone);
  return now;
}

}  // namespace velmora::utils
