#pragma once

// The member readers and writers of the call-task records (job templates and their parts, jobs and theirs).
// Each reads one member under its names (the first present and not null wins) strictly: a value of another
// JSON type fails the whole read at the member's path, except where a reader says it is lenient. The writers
// leave out what is unset, empty or false.
//
//   return {textOr(in, {"key", "Key"}, ""), text(in, {"label", "Label"}), flag(in, {"required",
//   "Required"})};

#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/agents/record_json_readers.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/json/json_reader.h"

namespace velmora::record_members {

using Names = engine::JsonReader::Names;
using TextMap = std::map<std::string, std::string>;

inline void requireObject(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
}

inline std::optional<std::string> text(const engine::JsonReader& in, Names names) {
  return in.optional<std::string>(names);
}
inline std::string textOr(const engine::JsonReader& in, Names names, std::string fallback) {
  return in.optionalOr<std::string>(names, std::move(fallback));
}
inline bool flag(const engine::JsonReader& in, Names names) { return in.optionalOr<bool>(names, false); }
inline std::optional<std::vector<std::string>> textList(const engine::JsonReader& in, Names names) {
  return in.optional<std::vector<std::string>>(names);
}
inline std::vector<std::string> textListOr(const engine::JsonReader& in, Names names) {
  return in.optionalOr<std::vector<std::string>>(names, {});
}

// A whole number as JSON writes one: 3.0 is a fractional number here, and fails.
inline std::optional<std::int64_t> wholeNumber(const engine::JsonReader& in, Names names) {
  const std::optional<engine::JsonReader> value = in.optional<engine::JsonReader>(names);
  if (!value) return std::nullopt;
  const nlohmann::json& raw = value->raw();
  const bool fits =
      raw.is_number_integer() &&
      (!raw.is_number_unsigned() ||
       raw.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  if (!fits) value->fail(std::string("expected an integer, found ") + engine::detail::jsonTypeName(raw));
  return raw.get<std::int64_t>();
}

// A nested record: an object or absent; any other value fails.
template <typename Record>
std::optional<Record> record(const engine::JsonReader& in, Names names) {
  const std::optional<engine::JsonReader> value = in.optional<engine::JsonReader>(names);
  if (!value) return std::nullopt;
  requireObject(*value);
  return Record::fromJson(*value);
}

// A list or absent; any other value fails.
inline std::optional<engine::JsonReader> listOf(const engine::JsonReader& in, Names names) {
  std::optional<engine::JsonReader> value = in.optional<engine::JsonReader>(names);
  if (value && !value->isArray())
    value->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(value->raw()));
  return value;
}

// A list of records, every element an object (anything else fails); none when absent.
template <typename Record>
std::optional<std::vector<Record>> recordList(const engine::JsonReader& in, Names names) {
  const std::optional<engine::JsonReader> value = listOf(in, names);
  if (!value) return std::nullopt;
  std::vector<Record> out;
  for (const engine::JsonReader& element : value->elements()) {
    requireObject(element);
    out.push_back(Record::fromJson(element));
  }
  return out;
}
// The same, empty when absent.
template <typename Record>
std::vector<Record> recordListOr(const engine::JsonReader& in, Names names) {
  std::optional<std::vector<Record>> list = recordList<Record>(in, names);
  return list ? std::move(*list) : std::vector<Record>{};
}

// Lenient: the object elements of a list; the others are skipped.
template <typename Record>
std::vector<Record> objectElements(const engine::JsonReader& in, std::string_view name) {
  std::vector<Record> out;
  const std::optional<engine::JsonReader> value = listOf(in, {name});
  if (!value) return out;
  for (const engine::JsonReader& element : value->elements()) {
    if (element.isObject()) out.push_back(Record::fromJson(element));
  }
  return out;
}

// A value in its text form: a text as it is, anything else (null too) as JSON.
inline std::string textForm(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// A map of texts from an object, every value in its text form; another value fails.
inline std::optional<TextMap> textMap(const engine::JsonReader& in, Names names) {
  const std::optional<engine::JsonReader> value = in.optional<engine::JsonReader>(names);
  if (!value) return std::nullopt;
  requireObject(*value);
  TextMap out;
  for (const auto& [key, item] : value->raw().items()) out[key] = textForm(item);
  return out;
}
// Lenient: the same, but a value that is no object is no map, and no failure.
inline std::optional<TextMap> lenientTextMap(const engine::JsonReader& in, Names names) {
  const std::optional<engine::JsonReader> value = in.optional<engine::JsonReader>(names);
  if (!value || !value->isObject()) return std::nullopt;
  TextMap out;
  for (const auto& [key, item] : value->raw().items()) out[key] = textForm(item);
  return out;
}

// The shared time readers (record_json_readers.h), with a malformed text failing at the member's path.
inline std::optional<utils::UtcInstant> timeOpt(const engine::JsonReader& in, Names names) {
  const std::optional<engine::JsonReader> value = in.optional<engine::JsonReader>(names);
  try {
    return record_json::parseDateTimeOpt(value);
  } catch (const FormatError&) {
    value->fail("expected an ISO 8601 date-time");
  }
}
inline utils::UtcInstant time(const engine::JsonReader& in, Names names) {
  const std::optional<engine::JsonReader> value = in.optional<engine::JsonReader>(names);
  try {
    return record_json::parseDateTime(value);
  } catch (const FormatError&) {
    value->fail("expected an ISO 8601 date-time");
  }
}

inline void putWhenSet(nlohmann::json& out, const char* key, const std::optional<std::string>& value) {
  if (value) out[key] = *value;
}
inline void putWhenSet(nlohmann::json& out, const char* key, const std::optional<std::int64_t>& value) {
  if (value) out[key] = *value;
}
inline void putNonEmpty(nlohmann::json& out, const char* key, const std::vector<std::string>& value) {
  if (!value.empty()) out[key] = value;
}
inline void putNonEmpty(nlohmann::json& out, const char* key,
                        const std::optional<std::vector<std::string>>& value) {
  if (value && !value->empty()) out[key] = *value;
}
inline void putTrue(nlohmann::json& out, const char* key, bool value) {
  if (value) out[key] = true;
}
template <typename Record>
void putRecord(nlohmann::json& out, const char* key, const std::optional<Record>& value) {
  if (value) out[key] = value->toJson();
}
template <typename Record>
void putRecords(nlohmann::json& out, const char* key, const std::vector<Record>& value) {
  if (value.empty()) return;
  nlohmann::json list = nlohmann::json::array();
  for (const Record& one : value) list.push_back(one.toJson());
  out[key] = std::move(list);
}

}  // namespace velmora::record_members
