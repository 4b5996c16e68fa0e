#include "clientcore/features/jobs/state/call_analysis.h"

#include "clientcore/core/utils/text_trim.h"
#include "engine/json/bounded_parse.h"

namespace velmora::jobs {

bool CallAnalysis::hasContent(const nlohmann::ordered_json& value) {
  if (value.is_null()) return false;
  if (value.is_string()) return !utils::trimWhiteSpace(value.get_ref<const std::string&>()).empty();
  if (value.is_object() || value.is_array()) {
    for (const nlohmann::ordered_json& inner : value) {
      if (hasContent(inner)) return true;
    }
    return false;
  }
  return true;
}

std::string CallAnalysis::stripCodeFence(std::string_view trimmed) {
  if (!trimmed.starts_with("```")) return std::string(trimmed);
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
  engine::BoundedJson<nlohmann::ordered_json> read =
      engine::parseJsonWithin<nlohmann::ordered_json>(stripCodeFence(trimmed), kMaxDepth);
  if (read.outcome != engine::JsonParseOutcome::parsed) {
    analysis.rawText = trimmed;
    return analysis;
  }
  nlohmann::ordered_json& value = read.value;
  if (value.is_object()) {
    for (auto& [key, inner] : value.items()) {
      if (excluded.contains(key) || !hasContent(inner)) continue;
      analysis.fields.push_back({key, std::move(inner)});
    }
    return analysis;
  }
  if (value.is_string()) {
    const std::string inner = utils::trimmedCopy(value.get_ref<const std::string&>());
    if (!inner.empty()) analysis.rawText = inner;
    return analysis;
  }
  if (hasContent(value)) analysis.fields.push_back({"", std::move(value)});
  return analysis;
}

}  // namespace velmora::jobs
