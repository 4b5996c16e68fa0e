/*
 * Turns the text of an analysis into a tree of values, and renders one value as a line. parse
 * trims the text, strips a fence and parses within the depth limit, then either keeps text or
 * builds fields through fromJson, which calls itself for nested values. hasContent decides what is
 * dropped at every level. shownText goes the other way: it rebuilds plain JSON from the tree for
 * the shared wording to format.
 */
#include "clientcore/features/jobs/state/call_analysis.h"

#include <utility>

#include "clientcore/core/utils/text_trim.h"
#include "clientcore/features/jobs/state/job_wording.h"
#include "engine/json/bounded_parse.h"

namespace velmora::jobs {
namespace {

using Json = nlohmann::ordered_json;

// The value as the collected values' wording reads it.
nlohmann::json plainOf(const CallAnalysisValue& value) {
  switch (value.kind) {
    case CallAnalysisValue::Kind::text:
      return value.text;
    case CallAnalysisValue::Kind::integer:
      return value.integer;
    case CallAnalysisValue::Kind::number:
      return value.number;
    case CallAnalysisValue::Kind::truth:
      return value.truth;
    case CallAnalysisValue::Kind::object: {
      nlohmann::json members = nlohmann::json::object();
      for (const CallAnalysisValue& item : value.items) members[item.key] = plainOf(item);
      return members;
    }
    case CallAnalysisValue::Kind::list: {
      nlohmann::json elements = nlohmann::json::array();
      for (const CallAnalysisValue& item : value.items) elements.push_back(plainOf(item));
      return elements;
    }
  }
  return nullptr;
}

}  // namespace

// False and 0 count as content. An object such as {"a":[null," "]} does not, since the search
// through its nested values finds nothing.
bool CallAnalysisValue::hasContent(const Json& value) {
  if (value.is_null()) return false;
  if (value.is_string()) return !utils::trimWhiteSpace(value.get_ref<const std::string&>()).empty();
  if (value.is_object() || value.is_array()) {
    for (const Json& inner : value) {
      if (hasContent(inner)) return true;
    }
    return false;
  }
  return true;
}

std::optional<CallAnalysisValue> CallAnalysisValue::fromJson(const Json& value, std::string key) {
  // A container that passes this test has at least one item with content, so it never ends up
  // empty, though its empty items are left out: [null,"a"] becomes a list of one.
  if (!hasContent(value)) return std::nullopt;
  CallAnalysisValue read{.key = std::move(key)};
  if (value.is_string()) {
    read.text = value.get<std::string>();
  } else if (value.is_boolean()) {
    read.kind = Kind::truth;
    read.truth = value.get<bool>();
  } else if (value.is_number_integer() && !value.is_number_unsigned()) {
    read.kind = Kind::integer;
    read.integer = value.get<std::int64_t>();
  } else if (value.is_number()) {
    read.kind = Kind::number;
    read.number = value.get<double>();
  } else if (value.is_object()) {
    read.kind = Kind::object;
    for (const auto& [name, inner] : value.items())
      if (std::optional<CallAnalysisValue> member = fromJson(inner, name))
        read.items.push_back(std::move(*member));
  } else if (value.is_array()) {
    read.kind = Kind::list;
    for (const Json& inner : value)
      if (std::optional<CallAnalysisValue> element = fromJson(inner))
        read.items.push_back(std::move(*element));
  } else {
    // A kind JSON has no more of (a binary value): shown as its text.
    read.text = value.dump();
  }
  return read;
}

// Looks at the direct items only: true for [[1],2], false for [1,2].
bool CallAnalysisValue::holdsContainers() const {
  for (const CallAnalysisValue& item : items)
    if (item.isContainer()) return true;
  return false;
}

std::string CallAnalysisValue::shownText(const AppLocalizations& texts, std::string_view localeTag) const {
  const nlohmann::json plain = plainOf(*this);
  if (std::optional<std::string> formatted = formatCollectedValue(texts, plain, localeTag)) return *formatted;
  // A text is returned directly because dump would put it in quotes and escape it.
  return kind == Kind::text ? text : plain.dump();
}

std::string CallAnalysis::stripCodeFence(std::string_view trimmed) {
  if (!trimmed.starts_with("```")) return std::string(trimmed);
  // The json tag is matched in lower case and directly after the opening fence. When the closing
  // fence is missing, everything up to the end of the text is kept.
  std::string_view rest = trimmed.substr(3);
  if (rest.starts_with("json")) rest.remove_prefix(4);
  if (rest.ends_with("```")) rest.remove_suffix(3);
  return utils::trimmedCopy(rest);
}

CallAnalysis CallAnalysis::parse(const std::optional<std::string>& text,
                                 const std::set<std::string>& excluded) {
  CallAnalysis analysis;
  const std::string trimmed = utils::trimmedCopy(text.value_or(""));
  if (trimmed.empty()) return analysis;
  // The reader's depth limit keeps an analysis nested without end from being walked at all: like text that
  // is not JSON, it is shown as it came.
  engine::BoundedJson<Json> read = engine::parseJsonWithin<Json>(stripCodeFence(trimmed), kMaxDepth);
  if (read.outcome != engine::JsonParseOutcome::parsed) {
    // The whole trimmed text is kept, with its fence if it had one, not the stripped copy that was
    // parsed.
    analysis.rawText = trimmed;
    return analysis;
  }
  const Json& value = read.value;
  if (value.is_object()) {
    for (const auto& [key, inner] : value.items()) {
      // Only top-level keys are excluded; the same name inside a nested object stays.
      if (excluded.contains(key)) continue;
      if (std::optional<CallAnalysisValue> field = CallAnalysisValue::fromJson(inner, key))
        analysis.fields.push_back({key, std::move(*field)});
    }
    return analysis;
  }
  if (value.is_string()) {
    // A JSON string is prose in quotes: "Calm" is kept as Calm without them, and a blank one
    // leaves the analysis empty.
    const std::string inner = utils::trimmedCopy(value.get_ref<const std::string&>());
    if (!inner.empty()) analysis.rawText = inner;
    return analysis;
  }
  // A bare list, number or boolean becomes a single field; null gives none, so isEmpty() is true.
  if (std::optional<CallAnalysisValue> field = CallAnalysisValue::fromJson(value))
    analysis.fields.push_back({"", std::move(*field)});
  return analysis;
}

}  // namespace velmora::jobs
