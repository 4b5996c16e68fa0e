#pragma once

// The tolerant readers of the account answers: the profile, and the subscription, plan, credit-pack, bundle,
// credit-rate and number records of billing, which read their JSON with the same rules. None of them ever
// throws, whatever the JSON: a value they cannot use gives the reader's default.
//
// A key is looked up first; the fallback key (where a reader takes one) is tried only when the first lookup
// gives nothing, and a key present with JSON null counts as missing. The plan and pack records pass the
// PascalCase key first and the snake-case key as fallback; the profile and the subscriptions pass one key.
//
//   std::int64_t order = profile_json::intField(plan, "SortOrder", "sort_order");
//   bool enabled = profile_json::boolField(profile, "quiet_hours_enabled");    // "yes", 1, true: true
//   for (const nlohmann::json& pack : profileJsonMapList(body)) ...            // a list or a map of groups

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/models/capabilities/velmora_capability.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

namespace profile_json {

using Key = std::optional<std::string_view>;

// The raw value under `key`, or under `fallback` when that gives nothing; null when neither holds a
// non-null value or `map` is not an object.
const nlohmann::json* field(const nlohmann::json& map, std::string_view key, Key fallback = std::nullopt);

// A JSON bool as it is; a number: true unless it is zero; a text, lower-cased and not trimmed: "true", "1",
// "yes" true, "false", "0", "no" false; anything else the default.
bool boolField(const nlohmann::json& map, std::string_view key, Key snakeKey = std::nullopt,
               bool defaultValue = false);

// A number cut toward zero; a text holding a decimal integer (an optional sign, blanks around it); anything
// else, and a number past the 64-bit range, the default.
std::int64_t intField(const nlohmann::json& map, std::string_view key, Key snakeKey = std::nullopt,
                      std::int64_t defaultValue = 0);

// The value's text form (a number or a bool as its literal); missing, null or an empty text the default.
std::string stringField(const nlohmann::json& map, std::string_view key, Key snakeKey = std::nullopt,
                        std::string defaultValue = "");

// The value's text form; nothing when it is missing, null or empty.
std::optional<std::string> optionalStringField(const nlohmann::json& map, std::string_view key);

// A finite number; a text holding a decimal number (blanks trimmed); anything else 0.
double doubleField(const nlohmann::json& map, std::string_view key, Key fallback = std::nullopt);

// A non-empty text read as an ISO 8601 date-time (one without a zone in local time); nothing otherwise.
std::optional<utils::UtcInstant> dateTimeField(const nlohmann::json& map, std::string_view key);

// The entries of an object whose values are non-empty texts; an empty map for anything that is no object.
std::map<std::string, std::string> stringMapField(const nlohmann::json& value);

// "preferred_capabilities": the text elements that are wire ids of a capability, each once, in the order
// first seen; an empty list when it is no list.
std::vector<VelmoraCapability> capabilitiesField(const nlohmann::json& map);

// The value when it is an object (JSON objects always have text keys); null otherwise.
const nlohmann::json* jsonMap(const nlohmann::json& value);

// The application locale of an account's language tag, when the application supports that language:
// the tag is split at "-" and "_", the language lower-cased, a four-letter part before any region taken
// as the script, the first part of two or three letters as the region, the rest dropped; then the nearest
// supported locale, kept only when it has the same language. Nothing for an empty tag or another language.
std::optional<i18n::Locale> supportedLocaleForTag(const std::optional<std::string>& tag);

}  // namespace profile_json

// The entries of a catalogue answer as objects: a list keeps its object elements; an object (a map of
// groups) gives its object values, each with "group" set to its key when it has none; anything else an
// empty list. The values are copies; the answer is left as it was.
std::vector<nlohmann::json> profileJsonMapList(const nlohmann::json& value);

}  // namespace velmora
