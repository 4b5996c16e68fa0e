#include "clientcore/core/utils/local_time_zone.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::utils {
namespace {

// Sets TZ for one case and puts the test's own back after it.
class ScopedTz {
 public:
  explicit ScopedTz(const char* value) {
    if (const char* old = g_getenv("TZ")) saved_ = old;
    if (value) {
      g_setenv("TZ", value, TRUE);
    } else {
      g_unsetenv("TZ");
    }
  }
  ~ScopedTz() {
    if (saved_) {
      g_setenv("TZ", saved_->c_str(), TRUE);
    } else {
      g_unsetenv("TZ");
    }
  }

 private:
  std::optional<std::string> saved_;
};

std::string described(GDateTime* at) {
  if (!at) return "none";
  gchar* text = g_date_time_format(at, "%Y-%m-%d %H:%M:%S %z");
  std::string out = text ? text : "";
  g_free(text);
  g_date_time_unref(at);
  return out;
}

// The kept zone gives what GLib's own local functions give, and follows TZ when it changes between calls
// (each case comes right after another zone was kept), back to the desktop's zone when TZ is unset.
TEST(LocalTimeZone, GivesGlibsLocalDatesAndFollowsTzWhenItChanges) {
  const std::vector<const char*> zones = {
      "UTC0", "EST5EDT,M3.2.0,M11.1.0", "JST-9", nullptr,
      "UTC0", "<+0530>-5:30",           nullptr, "EST5EDT,M3.2.0,M11.1.0"};
  const gint64 instants[] = {0, 1741503600 /* a daylight-saving change in New York */, 1767225599};
  for (const char* zone : zones) {
    SCOPED_TRACE(zone ? zone : "TZ unset");
    ScopedTz tz(zone);
    for (const gint64 at : instants) {
      EXPECT_EQ(described(localDateTimeFromUnix(at)), described(g_date_time_new_from_unix_local(at))) << at;
    }
    EXPECT_EQ(described(newLocalDateTime(2025, 3, 9, 12, 0, 0)),
              described(g_date_time_new_local(2025, 3, 9, 12, 0, 0)));
    GDateTime* now = localDateTimeNow();
    ASSERT_NE(now, nullptr);
    GTimeZone* expected = g_time_zone_new_local();
    EXPECT_EQ(g_date_time_get_utc_offset(now) / G_TIME_SPAN_SECOND,
              g_time_zone_get_offset(expected, g_time_zone_find_interval(expected, G_TIME_TYPE_UNIVERSAL,
                                                                         g_date_time_to_unix(now))));
    g_time_zone_unref(expected);
    g_date_time_unref(now);
  }
}

}  // namespace
}  // namespace velmora::utils
