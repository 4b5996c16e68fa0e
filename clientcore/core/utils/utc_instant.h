#pragma once

// Points in time that the service writes as ISO 8601 date-times, held as UTC instants with microsecond
// precision (what the service writes and GLib's parser keeps).
//
//   parseUtcInstant("2025-01-01T10:00:00+02:00")   -> 08:00 UTC
//   parseUtcInstant("2025-01-01T10:00:00")         -> nothing: a time without a zone is no instant
//   parseDateTime("2025-01-01T10:00:00")           -> 10:00 in the local time zone
//   formatUtcInstant(instant)                      -> "2025-01-01T08:00:00Z" (".123456" when it has a
//   fraction)
//
// Accepted forms are GLib's (g_date_time_new_from_iso8601): calendar dates with "T" or a space before the
// time, extended or basic notation, fractions of a second, "Z" or a numeric offset. Text with a NUL byte, or
// with blanks around it, is no date-time, and neither is one that falls outside the years 1 to 9999 in UTC
// ("0001-01-01T00:30:00+01:00"), so that every instant read can be written back.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::utils {

using UtcInstant = std::chrono::sys_time<std::chrono::microseconds>;

// The instant of a date-time that carries a time-zone designator; nothing otherwise.
std::optional<UtcInstant> parseUtcInstant(std::string_view text);

// The instant of a date-time; one without a designator is read in the local time zone.
std::optional<UtcInstant> parseDateTime(std::string_view text);

// The instant on the system clock. That clock counts nanoseconds, so an instant it cannot hold (before about
// 1677 or after about 2262) is nothing rather than an overflow.
std::optional<std::chrono::system_clock::time_point> systemTimeOf(UtcInstant instant);

// The instant in UTC as an ISO 8601 date-time that parseUtcInstant() reads back to the same instant. The
// instant must lie in the years 1 to 9999; others give an empty text.
std::string formatUtcInstant(UtcInstant instant);

}  // namespace velmora::utils
