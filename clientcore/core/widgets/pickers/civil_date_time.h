#pragma once

// CivilDateTime: a date and a time of day on the user's wall clock, as the pickers' wheels show and return
// it (no time zone; the caller turns it into an instant in the user's zone where it needs one). TimeOfDay is
// the hour and minute alone.

#include <compare>
#include <optional>

#include "clientcore/core/utils/utc_instant.h"

namespace velmora::widgets {

struct CivilDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  friend auto operator<=>(const CivilDateTime&, const CivilDateTime&) = default;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  friend auto operator<=>(const TimeOfDay&, const TimeOfDay&) = default;
};

constexpr bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int daysInMonth(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : days[(month - 1 + 12) % 12];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long daysFromCivil(int year, int month, int day);
CivilDateTime civilFromDays(long days);

// The local date and time now, and midnight of today, in the user's zone.
CivilDateTime civilNow();
// The instant of a wall-clock time in the user's zone (whole minutes); nothing when the zone has no such
// time.
std::optional<utils::UtcInstant> localInstantOf(const CivilDateTime& civil);

}  // namespace velmora::widgets
