#pragma once

// The value rules that the contract records of paid and provider-side operations share, over JSON as it came
// from the service (parsed with parseJsonWithin, so numbers keep the form they were written in):
//   - an integer is a JSON number written without fraction or exponent: 5 is one, 5.0, 5e0, "5" and true are
//     not; credit amounts and revisions lie in 0 (or 1) to kMaxSafeInteger;
//   - a date-time is ISO 8601 text with a time-zone designator, held as the UTC instant it denotes (see
//     utils/utc_instant.h); a local time names no instant;
//   - a member "present" is a key in the object, whatever its value (null included);
//   - each record states how its text bounds are counted, and each way has its helper: textOfLength counts
//     UTF-16 code units (what the service's script and Dart peers count), textOfCharacters Unicode
//     characters, textOfBytes the bytes of the UTF-8 encoding;
//   - identity words and machine codes are ASCII of an alphabet and a length the record states.
// The records turn a broken rule into their own FormatError with a fixed English message; these helpers only
// answer.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora::contract {

// 2^53 - 1: the largest integer every JSON peer reads exactly.
inline constexpr std::int64_t kMaxSafeInteger = 9007199254740991;

// The member's value, or nullptr when `object` is no object or has no such key.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);
inline bool has(const nlohmann::json& object, std::string_view key) { return member(object, key) != nullptr; }

// The value of an integer in [minimum, maximum]; nothing for anything else.
std::optional<std::int64_t> integerIn(const nlohmann::json* value, std::int64_t minimum,
                                      std::int64_t maximum = kMaxSafeInteger);

// The text of a JSON string of `minUnits` to `maxUnits` UTF-16 code units; nothing for anything else.
std::optional<std::string> textOfLength(const nlohmann::json* value, std::size_t minUnits,
                                        std::size_t maxUnits);

// The text of a JSON string of `minCharacters` to `maxCharacters` Unicode characters (code points, so a
// character outside the Basic Multilingual Plane is one); nothing for anything else.
std::optional<std::string> textOfCharacters(const nlohmann::json* value, std::size_t minCharacters,
                                            std::size_t maxCharacters);

// The text of a JSON string whose UTF-8 encoding takes `minBytes` to `maxBytes` bytes; nothing for anything
// else.
std::optional<std::string> textOfBytes(const nlohmann::json* value, std::size_t minBytes,
                                       std::size_t maxBytes);

// The value of a JSON boolean; nothing for anything else.
std::optional<bool> boolean(const nlohmann::json* value);

// The text of a JSON string; nothing for anything else.
std::optional<std::string> text(const nlohmann::json* value);

// The instant of a JSON string that is a date-time with a time-zone designator; nothing for anything else.
std::optional<utils::UtcInstant> instant(const nlohmann::json* value);

// True for `minLength` to `maxLength` characters, each an ASCII letter, a digit or one of `punctuation`.
bool isWordOf(std::string_view text, std::size_t minLength, std::size_t maxLength,
              std::string_view punctuation);

// True for a lower-case ASCII letter followed by at most `maxTail` lower-case letters, digits or "_"
// (a machine code such as "budget_exhausted").
bool isLowerCaseCode(std::string_view text, std::size_t maxTail);

// The text without white space at either end, by the client's one trim (utils/text_trim.h).
using utils::trimWhiteSpace;

}  // namespace velmora::contract
