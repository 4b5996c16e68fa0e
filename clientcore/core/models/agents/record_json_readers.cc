/*
 * Turns loosely typed JSON members into instants, text lists, object readers and whole numbers.
 * Both date functions go through instantOf and differ only in what they return when it finds
 * neither an integer nor text. listObj and objOpt pass over values of the wrong type, while number
 * and strictObjectList fail the read through the JsonReader that holds the value. No state is kept
 * between calls, but the system clock is read when a date falls back to now.
 */
#include "clientcore/core/models/agents/record_json_readers.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "clientcore/core/errors/contract_errors.h"

namespace velmora::record_json {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

utils::UtcInstant now() {
  return std::chrono::time_point_cast<microseconds>(std::chrono::system_clock::now());
}

// Whole seconds since the epoch that a UtcInstant can hold (years 1 to 9999).
constexpr std::int64_t kMinSeconds = -62135596800;
constexpr std::int64_t kMaxSeconds = 253402300799;

std::optional<utils::UtcInstant> instantOf(const engine::JsonReader& at) {
  const nlohmann::json& value = at.raw();
  if (value.is_number_integer()) {
    std::int64_t whole = 0;
    if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      // Checked while still unsigned: 18446744073709551615 would turn into -1 in the cast below
      // and pass the range check as the last second of 1969.
      if (n > static_cast<std::uint64_t>(kMaxSeconds)) throw FormatError("Invalid date-time");
      whole = static_cast<std::int64_t>(n);
    } else {
      whole = value.get<std::int64_t>();
    }
    // The range also keeps the next step from overflowing: 253402300799 seconds are about 2.5e17
    // microseconds, well inside 64 bits.
    if (whole < kMinSeconds || whole > kMaxSeconds) throw FormatError("Invalid date-time");
    return utils::UtcInstant(std::chrono::duration_cast<microseconds>(seconds(whole)));
  }
  if (value.is_string()) {
    // Only the length and the two dashes are tested, so "2024-03-05" becomes
    // "2024-03-05T00:00:00"; whether the rest is a date is left to utils::parseDateTime.
    std::string text = value.get<std::string>();
    // A date alone is the start of that day in local time.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') text += "T00:00:00";
    const std::optional<utils::UtcInstant> parsed = utils::parseDateTime(text);
    if (!parsed) throw FormatError("Invalid date-time");
    return parsed;
  }
  return std::nullopt;
}

}  // namespace

// Each fallback reads the clock anew, so parsing the same record twice without a date can give two
// unequal instants.
utils::UtcInstant parseDateTime(const std::optional<engine::JsonReader>& value) {
  if (!value) return now();
  const std::optional<utils::UtcInstant> instant = instantOf(*value);
  return instant ? *instant : now();
}

std::optional<utils::UtcInstant> parseDateTimeOpt(const std::optional<engine::JsonReader>& value) {
  if (!value) return std::nullopt;
  return instantOf(*value);
}

std::vector<std::string> parseStringList(const std::optional<engine::JsonReader>& value) {
  if (!value || !value->isArray()) return {};
  std::vector<std::string> texts;
  for (const engine::JsonReader& element : value->elements()) texts.push_back(element.get<std::string>());
  return texts;
}

std::vector<engine::JsonReader> listObj(const engine::JsonReader& object, std::string_view first,
                                        std::string_view second) {
  // The second name is not tried when the first holds a value of the wrong type; the result is
  // then empty.
  const std::optional<engine::JsonReader> value = object.optional<engine::JsonReader>({first, second});
  if (!value || !value->isArray()) return {};
  std::vector<engine::JsonReader> objects;
  for (const engine::JsonReader& element : value->elements()) {
    if (element.isObject()) objects.push_back(element);
  }
  return objects;
}

std::optional<engine::JsonReader> objOpt(const engine::JsonReader& object, std::string_view first,
                                         std::string_view second) {
  std::optional<engine::JsonReader> value = object.optional<engine::JsonReader>({first, second});
  if (!value || !value->isObject()) return std::nullopt;
  return value;
}

std::int64_t number(const engine::JsonReader& object, engine::JsonReader::Names names,
                    std::int64_t fallback) {
  const std::optional<engine::JsonReader> value = object.optional<engine::JsonReader>(names);
  if (!value) return fallback;
  const nlohmann::json& raw = value->raw();
  if (raw.is_number_integer()) return value->get<std::int64_t>();
  if (raw.is_number_float()) {
    // Truncation comes before the range test, so 2.9 gives 2 and -2.9 gives -2. The test must
    // precede the cast, which is undefined for a double outside the 64-bit range.
    const double n = std::trunc(raw.get<double>());
    // The bound of a 64-bit integer rounds up as a double: the upper end is exclusive.
    if (!std::isfinite(n) || n < -9.2233720368547758e18 || n >= 9.2233720368547758e18)
      value->fail("expected a whole number in range");
    return static_cast<std::int64_t>(n);
  }
  value->fail(std::string("expected a number, found ") + engine::detail::jsonTypeName(raw));
}

std::vector<engine::JsonReader> strictObjectList(const engine::JsonReader& object, std::string_view name) {
  const std::optional<engine::JsonReader> value = object.optional<engine::JsonReader>(name);
  if (!value) return {};
  if (!value->isArray())
    value->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(value->raw()));
  std::vector<engine::JsonReader> objects = value->elements();
  // Every element is checked before the list is returned, so callers never receive part of a list.
  // The element's own reader reports the failure.
  for (const engine::JsonReader& element : objects) {
    if (!element.isObject())
      element.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(element.raw()));
  }
  return objects;
}

// duration_cast cuts toward zero, so 1.5 seconds before the epoch gives -1, not -2.
std::int64_t unixSeconds(utils::UtcInstant instant) {
  return std::chrono::duration_cast<seconds>(instant.time_since_epoch()).count();
}

}  // namespace velmora::record_json
