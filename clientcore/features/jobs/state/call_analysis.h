#pragma once

// CallAnalysis: the AI analysis the service attaches to a recipient's result, read for the result card. The
// service sends one text: usually a JSON object, sometimes inside a Markdown code fence, sometimes prose.
// A JSON object becomes its labelled values in the service's key order, leaving out the keys the card
// already shows elsewhere and the values that hold nothing; prose (or JSON that does not decode, or nests
// deeper than the reader allows) stays the text it is. Parsing never fails on what the service sent.
//
//   const CallAnalysis analysis = CallAnalysis::parse(result.aiAnalysis, {"outcome", "summary"});
//   if (analysis.rawText) ...  else for (const CallAnalysisField& field : analysis.fields) ...

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::jobs {

struct CallAnalysisField {
  std::string key;               // "" for the one unnamed value of an analysis that is not an object
  nlohmann::ordered_json value;  // as decoded, never null; nested values unchanged
  bool operator==(const CallAnalysisField&) const = default;
};

struct CallAnalysis {
  // How deep an analysis may nest before it is shown as the text it is.
  static constexpr int kMaxDepth = 32;

  std::optional<std::string> rawText;  // the analysis as plain text
  std::vector<CallAnalysisField> fields;

  bool isEmpty() const { return !rawText && fields.empty(); }
  bool operator==(const CallAnalysis&) const = default;

  static CallAnalysis parse(const std::optional<std::string>& text, const std::set<std::string>& excluded);
  // Whether a value holds anything to show: a text that is not blank, a number, a boolean, or a list or
  // object with such a value somewhere inside.
  static bool hasContent(const nlohmann::ordered_json& value);
  // The text inside a Markdown code fence ("```" or "```json" up to an optional closing "```"), trimmed;
  // any other (already trimmed) text unchanged.
  static std::string stripCodeFence(std::string_view trimmed);
};

}  // namespace velmora::jobs
