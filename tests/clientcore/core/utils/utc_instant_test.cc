/*
 * Checks reading and writing of instants in UTC with microsecond precision. parseUtcInstant
 * demands a zone in the text, parseDateTime falls back to the local zone, and formatUtcInstant
 * writes text that parseUtcInstant reads back to the same instant. Years run from 1 to 9999,
 * counted in UTC after the offset is applied.
 */
#include "clientcore/core/utils/utc_instant.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::utils {
namespace {

using namespace std::chrono;

// Builds an expected instant from a calendar day and a time of day, midnight if none is given.
UtcInstant at(sys_days day, microseconds time = {}) { return UtcInstant(day) + time; }

TEST(UtcInstant, readsDateTimesWithAZoneOnly) {
  struct Case {
    std::string text;
    std::optional<UtcInstant> instant;
  };
  const UtcInstant ten = at(2025y / January / 1, 10h);
  // An offset is taken off the written time: 08:30 at -0130 is 10:00 UTC. A seventh decimal is
  // cut, not rounded, so .9999999 stays within its second. The row with "\0" passes its length,
  // 25, to keep the bytes after the NUL, which the parser must notice.
  for (const Case& c : std::vector<Case>{
           {"2025-01-01T10:00:00Z", ten},
           {"2025-01-01T12:00:00+02:00", ten},
           {"2025-01-01T08:30:00-0130", ten},
           {"2025-01-01 10:00:00Z", ten},
           {"20250101T100000Z", ten},
           {"2025-01-01T10:00:00.000001Z", ten + 1us},
           {"2025-01-01T10:00:00.250Z", ten + 250ms},
           {"2025-01-01T10:00:00.9999999Z", ten + 999999us},
           {"1970-01-01T00:00:00Z", UtcInstant{}},
           {"0001-01-01T00:00:00Z", at(1y / January / 1)},
           {"9999-12-31T23:59:59.999999Z", at(9999y / December / 31, 23h + 59min + 59s + 999999us)},
           {"2025-01-01T10:00:00", std::nullopt},
           {"2025-01-01", std::nullopt},
           {"2025-01-01T10Z", std::nullopt},
           {"2025-02-30T10:00:00Z", std::nullopt},
           {"2025-01-01T24:00:00Z", std::nullopt},
           {"2025-01-01T10:00:00+25:00", std::nullopt},
           {"9999-12-31T23:59:59-01:00", std::nullopt},  // the year 10000 in UTC
           {"0001-01-01T00:30:00+01:00", std::nullopt},  // the year 0 in UTC
           {" 2025-01-01T10:00:00Z", std::nullopt},
           {"2025-01-01T10:00:00Z ", std::nullopt},
           {std::string("2025-01-01T10:00:00Z\0junk", 25), std::nullopt},
           {"", std::nullopt},
           {"yesterday", std::nullopt},
       }) {
    EXPECT_EQ(parseUtcInstant(c.text), c.instant) << c.text;
  }
}

// A date and time with its own offset reads as that instant; one without reads in the local zone.
TEST(UtcInstant, readsDateTimesWithoutAZoneInTheLocalOne) {
  const UtcInstant ten = at(2025y / January / 1, 10h);
  // GLib works out the expected instant in the machine's own zone, so the test holds wherever it
  // runs.
  GDateTime* local = g_date_time_new_local(2025, 1, 1, 10, 0, 0);
  const UtcInstant tenHere{seconds(g_date_time_to_unix(local))};
  g_date_time_unref(local);
  struct Case {
    std::string text;
    std::optional<UtcInstant> instant;
  };
  for (const Case& c : std::vector<Case>{
           {"2025-01-01T10:00:00Z", ten},
           {"2025-01-01T12:00:00+02:00", ten},
           {"2025-01-01T10:00:00", tenHere},
           {"2025-01-01T10:00:00.250", tenHere + 250ms},
           {"2025-02-30T10:00:00", std::nullopt},
           {"yesterday", std::nullopt},
       }) {
    EXPECT_EQ(parseDateTime(c.text), c.instant) << c.text;
  }
}

TEST(UtcInstant, writesWhatItReadsBack) {
  // The 1969 value is one microsecond before the epoch, a count of -1, so its second has to be
  // rounded down, not towards zero.
  for (const UtcInstant instant :
       {UtcInstant{}, at(2025y / March / 4, 5h + 6min + 7s), at(2025y / March / 4, 5h + 6min + 7s + 120us),
        at(1y / January / 1), at(1969y / December / 31, 23h + 59min + 59s + 999999us),
        at(9999y / December / 31, 23h + 59min + 59s + 999999us)}) {
    const std::string text = formatUtcInstant(instant);
    EXPECT_EQ(parseUtcInstant(text), instant) << text;
  }
  EXPECT_EQ(formatUtcInstant(at(2025y / March / 4, 5h + 6min + 7s)), "2025-03-04T05:06:07Z");
  // A fraction is written with six digits, and left out when it is zero, as above.
  EXPECT_EQ(formatUtcInstant(at(2025y / March / 4, 5h + 6min + 7s + 250ms)), "2025-03-04T05:06:07.250000Z");
  // A year of five digits has no text form here, and the result is an empty string.
  EXPECT_EQ(formatUtcInstant(at(10000y / January / 1)), "");
}

}  // namespace
}  // namespace velmora::utils
