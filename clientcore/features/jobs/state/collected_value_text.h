#pragma once

// What a call collected, as text: the values of a result's collected data, and the findings of its analysis,
// which the service sends as a string that may hold a JSON object. Both come from outside, so the string is
// parsed with the nesting bound and the walk over nested values stops at the same depth: deeper parts are
// left out rather than followed.
//
//   collectedValueText(json::array({"a", nullptr, 2}), "en", words)   -> "a, 2"
//   jobAnalysisFindings(R"({"mood":"calm"})")                          -> {"mood":"calm"}
//   jobAnalysisFindings("Calm and friendly")                           -> none: shown as the text it is

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::jobs {

// The levels of nesting a collected value or an analysis may hold; analysis strings nested deeper are shown
// as the text they are, and values deeper in a collected value are left out.
inline constexpr int kMaxCollectedValueDepth = 16;

// The catalog's words for true and false.
struct CollectedValueWords {
  std::string yes;
  std::string no;
};

// A collected value as text (null, an empty text or a container of nothing: none); numbers in the decimal
// pattern of `localeTag`, the elements of a list or the values of an object joined by ", ".
std::optional<std::string> collectedValueText(const nlohmann::json& value, std::string_view localeTag,
                                              const CollectedValueWords& words);

// The findings of an analysis when it is a JSON object within the nesting bound; none for plain text,
// anything else that is not an object, and text nested too deep.
std::optional<nlohmann::json> jobAnalysisFindings(std::string_view analysis);

}  // namespace velmora::jobs
