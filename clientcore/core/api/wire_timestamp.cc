/*
 * Splits an instant into a UTC date and a time of day and writes each field zero-padded into one
 * fixed layout.
 */
#include "clientcore/core/api/wire_timestamp.h"

#include <cstdlib>

namespace velmora {

namespace {

// `value` (not negative) in at least `width` decimal digits.
std::string padded(long long value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

std::string wireTimestamp(std::chrono::system_clock::time_point instant) {
  using namespace std::chrono;
  // Floor rounds towards the past, so instants before 1970 stay right: one nanosecond before the
  // epoch gives 1969-12-31T23:59:59.999999Z.
  const auto micros = floor<microseconds>(instant);
  const sys_days day = floor<days>(micros);
  const year_month_day date(day);
  const hh_mm_ss<microseconds> time(micros - day);
  const long long fraction = time.subseconds().count();
  const int year = static_cast<int>(date.year());

  std::string text;
  if (year >= 0 && year <= 9999) {
    text = padded(year, 4);
  } else {
    // The sign is written apart from the digits, hence the abs: year -5 gives "-000005".
    text = (year < 0 ? "-" : "+") + padded(std::abs(year), 6);
  }
  text += "-" + padded(static_cast<unsigned>(date.month()), 2) + "-" +
          padded(static_cast<unsigned>(date.day()), 2);
  text += "T" + padded(time.hours().count(), 2) + ":" + padded(time.minutes().count(), 2) + ":" +
          padded(time.seconds().count(), 2) + ".";
  // A fraction of 5000 microseconds gives "005", one of 250125 gives "250125".
  text += fraction % 1000 == 0 ? padded(fraction / 1000, 3) : padded(fraction, 6);
  return text + "Z";
}

}  // namespace velmora
