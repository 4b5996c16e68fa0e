#pragma once

// The tolerant readers and the writers of the billing records (subscriptions and their parts, plan-change
// previews and results, Stripe offers, store routes). A reader never throws: a value of the wrong kind reads
// as nothing, and the record that asked picks its default. Each reader takes a JSON value, or an
// engine::JsonReader and a member name (the record's own view of its object).
//
//   std::optional<std::int64_t> limit = billing_json::integer(in, "limit");     // 3, 3.0, " 3 ", "0x3"
//   std::optional<bool> renewing = billing_json::boolean(in, "auto_renewing");  // true, "TRUE"
//   billing_json::put(out, "plan_id", planId);                                  // only when set
//
// Billing date-times are written in UTC with a "Z" ("2025-03-05T12:00:00.25Z") and read as ISO 8601 dates or
// date-times (one without a zone in local time) or in the older form "5 Mar 2025" (local midnight).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::billing_json {

// The member `key` of `object`; a shared null when `object` is no object or has no such member.
const nlohmann::json& member(const nlohmann::json& object, std::string_view key);

// The value when it is an object (JSON object keys are always texts); null otherwise.
const nlohmann::json* map(const nlohmann::json& value);
// The object elements of a list, in order, others dropped; an empty list for anything that is no list.
std::vector<nlohmann::json> mapList(const nlohmann::json& value);
// A non-empty string, not trimmed.
std::optional<std::string> string(const nlohmann::json& value);
// The non-empty string elements of a list, in order; an empty list for anything that is no list.
std::vector<std::string> stringList(const nlohmann::json& value);
// An integer; a finite number without fraction; a string holding, between blanks, an integer literal (an
// optional sign, then decimal digits, or hexadecimal digits after "0x").
std::optional<std::int64_t> integer(const nlohmann::json& value);
// A boolean; a string that is "true" or "false" in any letter case (not trimmed).
std::optional<bool> boolean(const nlohmann::json& value);
// The integer fields of the subscription and catalogue records: a number cut toward zero; a string holding
// an integer literal, not trimmed (an optional sign, then decimal digits, or hexadecimal digits after "0x").
std::optional<std::int64_t> truncatedInteger(const nlohmann::json& value);

// The same readers on a member of the reader's object.
inline const nlohmann::json& member(const engine::JsonReader& in, std::string_view key) {
  return member(in.raw(), key);
}
inline const nlohmann::json* map(const engine::JsonReader& in, std::string_view key) {
  return map(member(in, key));
}
inline std::vector<nlohmann::json> mapList(const engine::JsonReader& in, std::string_view key) {
  return mapList(member(in, key));
}
inline std::optional<std::string> string(const engine::JsonReader& in, std::string_view key) {
  return string(member(in, key));
}
inline std::vector<std::string> stringList(const engine::JsonReader& in, std::string_view key) {
  return stringList(member(in, key));
}
inline std::optional<std::int64_t> integer(const engine::JsonReader& in, std::string_view key) {
  return integer(member(in, key));
}
inline std::optional<bool> boolean(const engine::JsonReader& in, std::string_view key) {
  return boolean(member(in, key));
}

// Writes `key` only when the value is set.
template <typename T>
void put(nlohmann::json& out, std::string_view key, const std::optional<T>& value) {
  if (value) out[std::string(key)] = *value;
}
void putDate(nlohmann::json& out, std::string_view key, const std::optional<utils::UtcInstant>& instant);

// The instant in UTC: "2025-03-05T12:00:00Z", with the microseconds after "." without trailing zeros when it
// has a fraction ("2025-03-05T12:00:00.25Z", "...:00.000007Z").
std::string formatBillingDateTime(utils::UtcInstant instant);
// A string, trimmed: an ISO 8601 date or date-time (with a zone that instant, without one local time), or a
// day, a three-letter month and a year ("5 Mar 2025", local midnight; "31 Apr 2025" is nothing).
std::optional<utils::UtcInstant> parseBillingDateTime(const nlohmann::json& value);
inline std::optional<utils::UtcInstant> parseBillingDateTime(const engine::JsonReader& in,
                                                             std::string_view key) {
  return parseBillingDateTime(member(in, key));
}
// Whether the trimmed text is no ISO 8601 date-time but reads in the older form.
bool isLegacyBillingDate(std::string_view text);
// An older-form date as "2025-03-05"; every other text unchanged.
std::string normalizeBillingDateString(std::string_view text);

// Stripe's public web domain.
inline constexpr std::string_view kStripeDomain = "stripe.com";
// Whether the link's host is Stripe's domain or one below it, in any letter case; any scheme, port or path.
bool isStripeUrl(const std::optional<std::string_view>& url);

}  // namespace velmora::billing_json
