/*
 * Turns loosely typed JSON values into optional C++ values, and instants back into text, with an
 * empty result where a value does not fit. Date text runs through a chain: parseBillingDateTime
 * trims it, tries the ISO forms through parseIso, then the older form through parseLegacy. The
 * fields found become an instant either by subtracting their own offset or, without one, through
 * the local time zone in localInstant. formatBillingDateTime goes the other way, in UTC. Nothing
 * is remembered between calls, but a date without a zone gives a result that depends on the local
 * zone in force.
 */
#include "clientcore/core/models/billing/billing_json.h"

#include <glib.h>

#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "clientcore/core/models/billing/lenient_json.h"
#include "clientcore/core/utils/local_time_zone.h"
#include "engine/json/json_number.h"

namespace velmora::billing_json {

namespace {

using namespace std::chrono;

// The result is a view into the caller's text, which must outlive it. The casts are needed because
// std::isspace is undefined for the negative values a plain char can hold.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `count` digits at `at`.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
  // `at` moves only after all digits were read, so a caller can try another reading from the same
  // place after a failure.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

// The wall-clock fields of a date-time; `offsetMinutes` set when the text names a zone.
struct Fields {
  int year = 0;
  int month = 1;
  int day = 1;
  // A text that ends after its day leaves these at 0, which is midnight. Fields hold what was
  // read, so an hour of 25 is kept here and rolls over when the instant is built.
  int hour = 0;
  int minute = 0;
  int second = 0;
  int micros = 0;
  // 0 is a real value here ("Z"), while unset means local time, so the two must stay distinct.
  std::optional<int> offsetMinutes;
};

// The ISO 8601 forms: [+-]YYYY[YY][-]MM[-]DD, then optionally "T" or a blank and HH[[:]MM[[:]SS[(.|,)F+]]],
// then optionally, after an optional blank, "Z"/"z" or (+|-)HH[[:]MM].
std::optional<Fields> parseIso(std::string_view text) {
  Fields out;
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  std::size_t yearDigits = 0;
  while (at + yearDigits < text.size() && isDigit(text[at + yearDigits])) ++yearDigits;
  // Four to six digits of year, unless they run into a basic-notation month and day (YYYYMMDD).
  std::size_t take = yearDigits;
  // A run of 8 digits is YYYYMMDD, so 4 belong to the year; 9 leaves 5 and 10 leaves 6. For
  // "20250305" the year takes 4 and "0305" remains for month and day. A run of 7, or of more than
  // 10, gives 0 and is refused by the next check.
  if (take > 6) take = yearDigits == 8 ? 4 : (yearDigits == 9 ? 5 : (yearDigits == 10 ? 6 : 0));
  if (take < 4) return std::nullopt;
  out.year = *digits(text, at, take);
  if (negative) out.year = -out.year;
  if (at < text.size() && text[at] == '-') ++at;
  const std::optional<int> month = digits(text, at, 2);
  if (!month) return std::nullopt;
  // Each hyphen is optional by itself, so "2025-0305" reads like "2025-03-05".
  if (at < text.size() && text[at] == '-') ++at;
  const std::optional<int> day = digits(text, at, 2);
  if (!day) return std::nullopt;
  out.month = *month;
  out.day = *day;
  if (at == text.size()) return out;
  if (text[at] != 'T' && text[at] != ' ') return std::nullopt;
  ++at;
  const std::optional<int> hour = digits(text, at, 2);
  if (!hour) return std::nullopt;
  out.hour = *hour;
  // Works on a copy of the position and commits it on success. In "12:" the colon therefore stays
  // unread and the text is refused further down, while in "12+02" the minutes stay 0 and the sign
  // is left for the zone.
  const auto optionalColonDigits = [&](int& into) {
    std::size_t probe = at;
    if (probe < text.size() && text[probe] == ':') ++probe;
    const std::optional<int> value = digits(text, probe, 2);
    if (!value) return false;
    into = *value;
    at = probe;
    return true;
  };
  // Seconds are tried only after minutes, and a fraction only after seconds, so "T12.5" is refused
  // and not taken as half past twelve.
  if (optionalColonDigits(out.minute) && optionalColonDigits(out.second)) {
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
      ++at;
      std::size_t count = 0;
      int micros = 0;
      while (at < text.size() && isDigit(text[at])) {
        // Digits after the sixth are consumed but dropped: the fraction is cut, not rounded, and a
        // long one cannot overflow the int.
        if (count < 6) micros = micros * 10 + (text[at] - '0');
        ++count;
        ++at;
      }
      if (count == 0) return std::nullopt;
      // Scales a short fraction to microseconds: ".25" leaves 25 with a count of 2, and four more
      // factors of ten make 250000.
      for (std::size_t i = count; i < 6; ++i) micros *= 10;
      out.micros = micros;
    }
  }
  if (at == text.size()) return out;
  if (text[at] == ' ') ++at;
  if (at == text.size()) return std::nullopt;
  if (text[at] == 'Z' || text[at] == 'z') {
    out.offsetMinutes = 0;
    ++at;
  } else if (text[at] == '+' || text[at] == '-') {
    const int sign = text[at] == '-' ? -1 : 1;
    ++at;
    const std::optional<int> offsetHours = digits(text, at, 2);
    if (!offsetHours) return std::nullopt;
    int offsetMinutes = 0;
    optionalColonDigits(offsetMinutes);
    // The sign covers the whole sum: "-05:30" gives -(5 * 60 + 30) = -330.
    out.offsetMinutes = sign * (*offsetHours * 60 + offsetMinutes);
  } else {
    return std::nullopt;
  }
  // Anything left after the zone refuses the whole text.
  if (at != text.size()) return std::nullopt;
  return out;
}

// The instant of wall-clock fields in the local zone; fields past their range roll over into the next unit.
std::optional<utils::UtcInstant> localInstant(const Fields& f) {
  // Normalise the fields as a calendar reckoning first, so that GLib is given a valid local time.
  const year_month_day firstOfMonth = year_month_day(year(f.year) / 1 / 1) + months(f.month - 1);
  // Counting on from the first of the month carries any excess: 31 February 2025 is 1 February
  // plus 30 days, which is 3 March.
  const sys_time<microseconds> wall = sys_days(firstOfMonth) + days(f.day - 1) + hours(f.hour) +
                                      minutes(f.minute) + seconds(f.second) + microseconds(f.micros);
  const sys_days wallDay = floor<days>(wall);
  const year_month_day ymd(wallDay);
  const hh_mm_ss<microseconds> clock(wall - wallDay);
  const int y = static_cast<int>(ymd.year());
  // g_date_time_new takes years 1 to 9999. Checking before the zone is created means this return
  // has nothing to release.
  if (y < 1 || y > 9999) return std::nullopt;
  GTimeZone* zone = utils::newLocalTimeZone();
  GDateTime* local = g_date_time_new(
      zone, y, static_cast<int>(static_cast<unsigned>(ymd.month())),
      static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(clock.hours().count()),
      static_cast<int>(clock.minutes().count()), static_cast<double>(clock.seconds().count()));
  // The date-time keeps its own reference to the zone, so this one can be dropped at once, even
  // when the creation failed.
  g_time_zone_unref(zone);
  if (!local) return std::nullopt;
  // GLib gets and returns whole seconds here; the microseconds are added back afterwards and so
  // never pass through a double.
  const utils::UtcInstant instant{seconds(g_date_time_to_unix(local)) + clock.subseconds()};
  g_date_time_unref(local);
  return instant;
}

std::optional<utils::UtcInstant> isoInstant(std::string_view text) {
  const std::optional<Fields> fields = parseIso(text);
  if (!fields) return std::nullopt;
  // With an offset the local zone plays no part: 12:00 at +02:00 becomes 10:00 UTC. Out-of-range
  // fields roll over as in localInstant, but the year is not held to 1 to 9999.
  if (!fields->offsetMinutes) return localInstant(*fields);
  const year_month_day firstOfMonth = year_month_day(year(fields->year) / 1 / 1) + months(fields->month - 1);
  return utils::UtcInstant{sys_days(firstOfMonth) + days(fields->day - 1) + hours(fields->hour) +
                           minutes(fields->minute) + seconds(fields->second) + microseconds(fields->micros) -
                           minutes(*fields->offsetMinutes)};
}

// An integer literal, not trimmed: an optional sign, then decimal digits or hexadecimal digits after "0x".
std::optional<std::int64_t> integerLiteral(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is too short for this branch, so it is read as decimal and refused at the "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // The whole text must be used up, so blanks, a second sign or a fraction refuse it, as does a
  // magnitude beyond 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative side reaches one further: 9223372036854775808 is accepted with a minus and
  // refused without.
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // The lowest value is returned directly because its magnitude has no positive int64 counterpart
  // to negate.
  return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(magnitude);
}

struct LegacyDay {
  int year;
  int month;
  int day;
};

// "5 Mar 2025", "05 mar 2025": one or two digits, a blank, three letters of month, a blank, four digits; a
// day that does not exist in its month is nothing.
std::optional<LegacyDay> parseLegacy(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  std::size_t dayDigits = 0;
  while (dayDigits < text.size() && isDigit(text[dayDigits])) ++dayDigits;
  // Fixing the exact length first keeps the unchecked text[at++] reads below in bounds: "5 Mar
  // 2025" is 1 + 1 + 3 + 1 + 4 = 10 characters.
  if (dayDigits < 1 || dayDigits > 2 || text.size() != dayDigits + 1 + 3 + 1 + 4) return std::nullopt;
  std::size_t at = 0;
  const int day = *digits(text, at, dayDigits);
  if (text[at++] != ' ') return std::nullopt;
  std::string monthText;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = text[at++];
    // std::isalpha follows the C locale, which may count bytes above 127 as letters, hence the
    // second test.
    if (!std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) > 127)
      return std::nullopt;
    monthText.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (text[at++] != ' ') return std::nullopt;
  const std::optional<int> yearValue = digits(text, at, 4);
  if (!yearValue) return std::nullopt;
  int monthValue = 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (kMonths[i] == monthText) monthValue = static_cast<int>(i) + 1;
  }
  if (monthValue == 0 || day < 1) return std::nullopt;
  const year_month_day ymd(year(*yearValue), month(static_cast<unsigned>(monthValue)),
                           std::chrono::day(static_cast<unsigned>(day)));
  // Unlike the ISO forms, this one does not roll over: "29 Feb 2024" passes, "29 Feb 2025" is
  // refused.
  if (!ymd.ok()) return std::nullopt;
  return LegacyDay{*yearValue, monthValue, day};
}

}  // namespace

const nlohmann::json& member(const nlohmann::json& object, std::string_view key) {
  // Static, so that the returned reference stays valid after the call. A member that is found is
  // referenced inside `object` and lives no longer than it does there.
  static const nlohmann::json kNull;
  if (!object.is_object()) return kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

const nlohmann::json* map(const nlohmann::json& value) { return value.is_object() ? &value : nullptr; }

std::vector<nlohmann::json> mapList(const nlohmann::json& value) {
  std::vector<nlohmann::json> items;
  if (!value.is_array()) return items;
  for (const nlohmann::json& element : value) {
    if (element.is_object()) items.push_back(element);
  }
  return items;
}

std::optional<std::string> string(const nlohmann::json& value) { return lenient_json::text(&value); }

std::vector<std::string> stringList(const nlohmann::json& value) {
  std::vector<std::string> items;
  if (!value.is_array()) return items;
  for (const nlohmann::json& element : value) {
    // Refused elements leave no gap, so positions in the result need not match those in the JSON
    // list.
    if (std::optional<std::string> text = string(element)) items.push_back(std::move(*text));
  }
  return items;
}

std::optional<std::int64_t> integer(const nlohmann::json& value) { return lenient_json::integer(&value); }

std::optional<bool> boolean(const nlohmann::json& value) { return lenient_json::boolean(&value); }

std::optional<std::int64_t> truncatedInteger(const nlohmann::json& value) {
  if (value.is_number()) return engine::truncatedInRange<std::int64_t>(value);
  // The cut applies to numbers alone: 3.7 gives 3, but the string "3.7" gives nothing because the
  // literal must end where the digits end.
  if (value.is_string()) return integerLiteral(value.get_ref<const std::string&>());
  return std::nullopt;
}

void putDate(nlohmann::json& out, std::string_view key, const std::optional<utils::UtcInstant>& instant) {
  if (instant) out[std::string(key)] = formatBillingDateTime(*instant);
}

std::string formatBillingDateTime(utils::UtcInstant instant) {
  // floor, not a cut toward zero, keeps the time of day non-negative for instants before 1970.
  const sys_days day = floor<days>(instant);
  const year_month_day ymd(day);
  const hh_mm_ss<microseconds> clock(instant - day);
  std::array<char, 64> buffer{};
  // A year outside 0000-9999 (a far offset moves year 0 or 9999 across) takes the expanded form, a sign and
  // six digits, which the reader takes back.
  const int y = static_cast<int>(ymd.year());
  // Width 7 with a forced sign gives the six year digits: year -1 prints as "-000001", which
  // parseIso reads as a signed six-digit year.
  const char* form = y >= 0 && y <= 9999 ? "%04d-%02u-%02uT%02d:%02d:%02d" : "%+07d-%02u-%02uT%02d:%02d:%02d";
  std::snprintf(buffer.data(), buffer.size(), form, y, static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
  std::string out = buffer.data();
  const auto micros = clock.subseconds().count();
  if (micros != 0) {
    // The padding to six digits carries the place value: 7 becomes "000007", and 250000 becomes
    // "25" once its zeros are stripped.
    std::snprintf(buffer.data(), buffer.size(), "%06lld", static_cast<long long>(micros));
    std::string fraction = buffer.data();
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    out += "." + fraction;
  }
  return out + "Z";
}

std::optional<utils::UtcInstant> parseBillingDateTime(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string_view text = trimmed(value.get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  // An ISO text with no local instant, such as one in year 0, falls through and is refused by
  // parseLegacy for its shape.
  if (std::optional<utils::UtcInstant> instant = isoInstant(text)) return instant;
  const std::optional<LegacyDay> legacy = parseLegacy(text);
  if (!legacy) return std::nullopt;
  return localInstant(Fields{legacy->year, legacy->month, legacy->day, 0, 0, 0, 0, std::nullopt});
}

bool isLegacyBillingDate(std::string_view text) {
  const std::string_view t = trimmed(text);
  // Asks parseIso about the shape alone, so an ISO text that yields no instant is still not taken
  // for the older form.
  if (parseIso(t)) return false;
  return parseBillingDateTime(nlohmann::json(std::string(t))).has_value();
}

std::string normalizeBillingDateString(std::string_view text) {
  if (!isLegacyBillingDate(text)) return std::string(text);
  // Holds a value here, since isLegacyBillingDate can be true only through parseLegacy. The day is
  // printed from the text's own fields, not from an instant, so no time zone can shift it.
  const std::optional<LegacyDay> legacy = parseLegacy(trimmed(text));
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d", legacy->year, legacy->month, legacy->day);
  return buffer.data();
}

bool isStripeUrl(const std::optional<std::string_view>& url) {
  if (!url) return false;
  const std::string text(trimmed(*url));
  // c_str() ends at the first NUL, so GLib would otherwise judge a shorter text than the one
  // passed in.
  if (text.find('\0') != std::string::npos) return false;
  gchar* host = nullptr;
  if (!g_uri_split(text.c_str(), G_URI_FLAGS_NON_DNS, nullptr, nullptr, &host, nullptr, nullptr, nullptr,
                   nullptr, nullptr)) {
    return false;
  }
  // A relative link has no host and ends up as an empty one, which matches nothing below.
  std::string lower = host ? host : "";
  g_free(host);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == kStripeDomain) return true;
  // The leading dot makes the match stop at a label boundary: "checkout.stripe.com" matches,
  // "notstripe.com" does not.
  const std::string suffix = "." + std::string(kStripeDomain);
  return lower.size() > suffix.size() &&
         lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace velmora::billing_json
