#pragma once

// The desktop's local time zone for GLib's date functions, read once and read again only when TZ changes.
// GLib's own local zone (g_time_zone_new_local, behind g_date_time_new_from_unix_local and its kin) is read
// again from the zone file on every call while TZ is unset, as it is on most desktops: a readlink and two
// stats for each local date, several for each row of the recent calls. The places that need a local date take
// it here instead. Safe on any thread.

#include <glib.h>

#include <cstdint>

namespace velmora::utils {

// A reference to the local zone; the caller unrefs it.
GTimeZone* newLocalTimeZone();

// As g_date_time_new_from_unix_local, g_date_time_new_local and g_date_time_new_now_local, on the kept zone
// (null where GLib's would be null). The caller unrefs the result.
GDateTime* localDateTimeFromUnix(std::int64_t unixSeconds);
GDateTime* newLocalDateTime(int year, int month, int day, int hour, int minute, double seconds);
GDateTime* localDateTimeNow();

}  // namespace velmora::utils
