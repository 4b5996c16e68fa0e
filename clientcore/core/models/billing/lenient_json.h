#pragma once

// Lenient reading of the billing answers. The plan-change answers are read without failing: a member of the
// wrong JSON type reads as absent, and the record that asked supplies its default. These helpers are that
// one reading rule, shared by the plan-change records.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::lenient_json {

// The member `key` of `object`; nullptr when `object` is not an object or has no such member.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);

// A non-empty string (not trimmed); nothing for every other value.
std::optional<std::string> text(const nlohmann::json* value);
std::optional<std::string> text(const nlohmann::json& object, std::string_view key);

// A whole number: an integer in range, a finite number without fraction, or a string holding an integer
// literal after trimming (an optional sign, then decimal digits, or hexadecimal digits after "0x").
std::optional<std::int64_t> integer(const nlohmann::json* value);
std::optional<std::int64_t> integer(const nlohmann::json& object, std::string_view key);

// A boolean, or a string that is exactly "true" or "false" in any letter case (not trimmed).
std::optional<bool> boolean(const nlohmann::json* value);
std::optional<bool> boolean(const nlohmann::json& object, std::string_view key);

// The member when it is a JSON object; nothing otherwise.
std::optional<nlohmann::json> object(const nlohmann::json& object, std::string_view key);

// The object elements of an array member, in order; other elements are dropped, and a member that is not an
// array gives an empty list.
std::vector<nlohmann::json> objectList(const nlohmann::json& object, std::string_view key);

}  // namespace velmora::lenient_json
