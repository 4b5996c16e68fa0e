#pragma once

// The lenient readers shared by the records of the AI agents (receptionists, their templates, call tasks and
// their templates, connected-tool choices). Each record reads its own members strictly (a member of another
// JSON type fails the whole read); these few helpers are the deliberate exceptions, and every reader of those
// records relies on them behaving exactly so:
//
//   parseDateTime(value)       integer: whole seconds since the epoch (UTC); text: ISO 8601 (a date alone,
//                              or a date and time with "T" or a space, a fraction, "Z" or an offset; without
//                              a zone local time); a text that does not parse fails with FormatError; any
//                              other value (absent, null, a fraction, a flag, an object, a list) is now
//   parseDateTimeOpt(value)    the same, but any other value gives nothing
//   parseStringList(value)     a list of texts; anything but a list gives an empty list, and an element that
//                              is not a text fails with a type error
//   listObj(object, a, b)      the object elements of the list under a (b when a is absent or null); other
//                              elements are skipped, and a value that is no list gives an empty list
//   objOpt(object, a, b)       the object under a (b when a is absent or null); any other value gives nothing
//
// The readers take a JsonReader so that a failure names where it happened.
//
//   const auto when = record_json::parseDateTime(in.optional<engine::JsonReader>({"CreatedAt",
//   "created_at"})); for (const engine::JsonReader& row : record_json::listObj(in, "BusinessHours",
//   "business_hours")) ...

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::record_json {

utils::UtcInstant parseDateTime(const std::optional<engine::JsonReader>& value);
std::optional<utils::UtcInstant> parseDateTimeOpt(const std::optional<engine::JsonReader>& value);
std::vector<std::string> parseStringList(const std::optional<engine::JsonReader>& value);
std::vector<engine::JsonReader> listObj(const engine::JsonReader& object, std::string_view first,
                                        std::string_view second);
std::optional<engine::JsonReader> objOpt(const engine::JsonReader& object, std::string_view first,
                                         std::string_view second);

// A value found by objOpt handed to a reader, or nothing.
template <typename Function>
auto let(const std::optional<engine::JsonReader>& value, Function read)
    -> std::optional<decltype(read(*value))> {
  if (!value) return std::nullopt;
  return read(*value);
}

// The strict member rules of these records, looked up under the names in order (null counts as absent):
// a number member takes any JSON number, a fraction truncated toward zero; another type fails the read.
std::int64_t number(const engine::JsonReader& object, engine::JsonReader::Names names, std::int64_t fallback);
// A list member that must be a list (or absent or null) of objects, each read by the element reader; any
// other value or element fails the read.
std::vector<engine::JsonReader> strictObjectList(const engine::JsonReader& object, std::string_view name);

// The instant as whole seconds since the epoch, as request bodies write times.
std::int64_t unixSeconds(utils::UtcInstant instant);

}  // namespace velmora::record_json
