#include "clientcore/core/models/contract_values.h"

#include <glib.h>

#include <cstdio>
#include <limits>

namespace velmora {

namespace {

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::optional<UtcInstant> parseIso(std::string_view text, GTimeZone* defaultZone) {
  // GLib reads the text as a C string: an embedded NUL would end it early and let trailing bytes pass.
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string copy(text);
  GDateTime* parsed = g_date_time_new_from_iso8601(copy.c_str(), defaultZone);
  if (!parsed) return std::nullopt;
  const UtcInstant instant = UtcInstant(std::chrono::seconds(g_date_time_to_unix(parsed))) +
                             std::chrono::microseconds(g_date_time_get_microsecond(parsed));
  g_date_time_unref(parsed);
  // An offset may carry a time at the edge of the calendar into year 0 or 10000, which has no four-digit
  // form to be written back in.
  using namespace std::chrono;
  const year utcYear = year_month_day(floor<days>(instant)).year();
  if (utcYear < year(1) || utcYear > year(9999)) return std::nullopt;
  return instant;
}

// The Unicode code point that starts at `text[at]` when it is one of the white-space characters, with its
// length in bytes; 0 otherwise.
std::size_t whiteSpaceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first == ' ' || (first >= '\t' && first <= '\r')) return 1;
  if (first == 0xc2 && at + 1 < text.size() && (byte(at + 1) == 0x85 || byte(at + 1) == 0xa0)) return 2;
  if (at + 2 >= text.size()) return 0;
  const unsigned second = byte(at + 1);
  const unsigned third = byte(at + 2);
  if (first == 0xe1 && second == 0x9a && third == 0x80) return 3;  // U+1680
  if (first == 0xe2 && second == 0x80 &&
      ((third >= 0x80 && third <= 0x8a) || third == 0xa8 || third == 0xa9 || third == 0xaf)) {
    return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
  }
  if (first == 0xe2 && second == 0x81 && third == 0x9f) return 3;  // U+205F
  if (first == 0xe3 && second == 0x80 && third == 0x80) return 3;  // U+3000
  if (first == 0xef && second == 0xbb && third == 0xbf) return 3;  // U+FEFF
  return 0;
}

}  // namespace

std::optional<std::int64_t> contractInteger(const nlohmann::json& value, std::int64_t min, std::int64_t max) {
  // number_integer and number_unsigned only: a value written with a fraction or an exponent is a float.
  if (!value.is_number_integer()) return std::nullopt;
  std::int64_t number = 0;
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    number = static_cast<std::int64_t>(unsignedValue);
  } else {
    number = value.get<std::int64_t>();
  }
  if (number < min || number > max) return std::nullopt;
  return number;
}

const nlohmann::json* memberOf(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

bool holdsKey(const nlohmann::json& object, std::string_view name) {
  return memberOf(object, name) != nullptr;
}

std::optional<std::string> textMember(const nlohmann::json& object, std::string_view name) {
  const nlohmann::json* member = memberOf(object, name);
  if (!member || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

std::optional<UtcInstant> parseUtcDateTime(std::string_view text) { return parseIso(text, nullptr); }

std::optional<UtcInstant> parseUtcDateTimeValue(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return parseUtcDateTime(value.get_ref<const std::string&>());
}

std::optional<UtcInstant> parseDateTimeOrLocal(std::string_view text) {
  GTimeZone* local = g_time_zone_new_local();
  std::optional<UtcInstant> instant = parseIso(text, local);
  g_time_zone_unref(local);
  return instant;
}

std::string formatUtcDateTime(UtcInstant instant) {
  using namespace std::chrono;
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss<microseconds> time{instant - day};
  char text[40];
  const long long micros = time.subseconds().count();
  if (micros == 0) {
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long long>(time.hours().count()),
                  static_cast<long long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
  } else {
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%06lldZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(time.hours().count()),
                  static_cast<long long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()), micros);
  }
  return text;
}

UtcInstant startOf2020() {
  using namespace std::chrono;
  return UtcInstant(sys_days(year(2020) / January / 1));
}

bool isWordOf(std::string_view text, std::size_t minLength, std::size_t maxLength,
              std::string_view punctuation) {
  if (text.size() < minLength || text.size() > maxLength) return false;
  for (const char c : text) {
    if (!isAsciiAlnum(c) && punctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool isLowerCaseCode(std::string_view text, std::size_t maxTail) {
  if (text.empty() || text.size() > maxTail + 1 || !(text[0] >= 'a' && text[0] <= 'z')) return false;
  for (const char c : text.substr(1)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

std::string_view trimWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = whiteSpaceAt(text, 0);
    if (length == 0) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // The last character starts at the last byte that is not a UTF-8 continuation byte.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
    const std::size_t length = whiteSpaceAt(text, start);
    if (length == 0 || start + length != text.size()) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace velmora
