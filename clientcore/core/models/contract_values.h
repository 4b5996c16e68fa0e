#pragma once

// The value rules that the records of paid and provider-side operations share, so that every record reads
// integers, instants and identity texts of the service the same way:
//   - an integer is a JSON number written without fraction or exponent (5, not 5.0 or 5e0), within the
//     record's bounds; the largest credit amount or revision is kMaxContractInteger (2^53 - 1), the largest
//     integer every client of the service can hold exactly;
//   - a date-time is ISO 8601 text with a time-zone designator ("Z" or an offset), held as the UTC instant
//     it denotes, to the microsecond; a text without a designator names no instant and is refused;
//   - identity texts are short ASCII words of an alphabet and a length the record states.
// JSON from outside must be parsed with engine::parseJsonWithin, which keeps the form in which a number was
// written (nlohmann reads "5.0" as a floating-point value and "5" as an integer).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

using UtcInstant = std::chrono::sys_time<std::chrono::microseconds>;

inline constexpr std::int64_t kMaxContractInteger = 9007199254740991;

// The value when it is a JSON integer from `min` to `max`; nothing for anything else (a fraction, an
// exponent, a numeric text, a boolean, a number out of range).
std::optional<std::int64_t> contractInteger(const nlohmann::json& value, std::int64_t min = 0,
                                            std::int64_t max = kMaxContractInteger);

// The member `name` of `object` (which may be any JSON value) when the object holds that key, null values
// included; nullptr otherwise.
const nlohmann::json* memberOf(const nlohmann::json& object, std::string_view name);
// Whether the object holds the key, whatever its value (a key with null counts as held).
bool holdsKey(const nlohmann::json& object, std::string_view name);
// The member when it is a JSON string.
std::optional<std::string> textMember(const nlohmann::json& object, std::string_view name);

// The instant of ISO 8601 text with a time-zone designator, in the years 1 to 9999 (UTC); nothing for local
// times and anything else.
std::optional<UtcInstant> parseUtcDateTime(std::string_view text);
// The same for a JSON value: nothing unless it is a string.
std::optional<UtcInstant> parseUtcDateTimeValue(const nlohmann::json& value);
// As parseUtcDateTime, but a text without a designator is taken in the desktop's local time zone. Only for
// display values of tolerant readers, never for contract records.
std::optional<UtcInstant> parseDateTimeOrLocal(std::string_view text);
// "2025-01-01T10:00:00Z", with six digits of fraction when the instant has one ("...T10:00:00.250000Z").
// parseUtcDateTime reads it back to the same instant.
std::string formatUtcDateTime(UtcInstant instant);

// The first instant of the year 2020 (UTC): the service has no readings from before it.
UtcInstant startOf2020();

// True for `minLength` to `maxLength` characters, each an ASCII letter, a digit or one of `punctuation`.
bool isWordOf(std::string_view text, std::size_t minLength, std::size_t maxLength,
              std::string_view punctuation);
// True for a lower-case ASCII letter followed by at most `maxTail` lower-case letters, digits or "_"
// (a machine code such as "budget_exhausted").
bool isLowerCaseCode(std::string_view text, std::size_t maxTail);

// The text without white space at either end: ASCII white space and the Unicode space characters (no-break
// space, the typographic spaces, line and paragraph separators, the ideographic space, the byte-order mark).
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace velmora
