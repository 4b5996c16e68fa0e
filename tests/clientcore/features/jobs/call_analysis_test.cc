// The call analysis as the service sends it: JSON inside a Markdown fence or bare, prose, JSON values that
// are not objects, keys the result card shows elsewhere, values that hold nothing, and nesting past what the
// reader allows.

#include "clientcore/features/jobs/state/call_analysis.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::jobs {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> keysOf(const CallAnalysis& analysis) {
  std::vector<std::string> keys;
  for (const CallAnalysisField& field : analysis.fields) keys.push_back(field.key);
  return keys;
}

TEST(CallAnalysis, ReadsWhatTheServiceSends) {
  struct Case {
    std::string name;
    std::optional<std::string> text;
    std::optional<std::string> raw;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases{
      {"none", std::nullopt, std::nullopt, {}},
      {"white space", " \n\t ", std::nullopt, {}},
      {"fenced on one line", "```json{\"tone\": \"calm\"}```", std::nullopt, {"tone"}},
      {"fenced over lines", "```json\n{\"tone\": \"calm\"}\n```", std::nullopt, {"tone"}},
      {"fence without its end", "```json\n{\"tone\": \"calm\"}", std::nullopt, {"tone"}},
      {"fence in capitals", " ```JSON\n{\"tone\": \"calm\"}\n``` ", "```JSON\n{\"tone\": \"calm\"}\n```", {}},
      {"prose", "  The caller was happy.  ", "The caller was happy.", {}},
      {"a JSON text", "\"  kept  \"", "kept", {}},
      {"a blank JSON text", "\"   \"", std::nullopt, {}},
      {"null", "null", std::nullopt, {}},
      {"a number", "42", std::nullopt, {""}},
      {"true", "true", std::nullopt, {""}},
      {"an empty list", "[]", std::nullopt, {}},
      {"values holding nothing",
       R"({"a": "  ", "b": null, "c": [], "d": {"e": ""}, "f": 0})",
       std::nullopt,
       {"f"}},
      {"the service's key order",
       R"({"zeta": 1, "alpha": 2, "mid": 3})",
       std::nullopt,
       {"zeta", "alpha", "mid"}},
      {"shown elsewhere",
       R"({"outcome": "booked", "summary": "Booked.", "mood": "calm", "collected_data": {"x": 1}})",
       std::nullopt,
       {"mood"}},
  };
  for (const Case& one : cases) {
    const CallAnalysis analysis = CallAnalysis::parse(one.text, {"outcome", "summary", "collected_data"});
    EXPECT_EQ(analysis.rawText, one.raw) << one.name;
    EXPECT_EQ(keysOf(analysis), one.keys) << one.name;
    EXPECT_EQ(analysis.isEmpty(), !one.raw && one.keys.empty()) << one.name;
  }
}

TEST(CallAnalysis, KeepsValuesAsDecodedAndTextUntrimmed) {
  const CallAnalysis analysis = CallAnalysis::parse(
      R"({"note": " spaced ", "nested": {"x": {"y": {"z": {"w": 1}}}}, "list": ["a", "b"]})", {});
  ASSERT_EQ(analysis.fields.size(), 3u);
  EXPECT_EQ(analysis.fields[0].value, Json(" spaced "));
  EXPECT_EQ(analysis.fields[1].value["x"]["y"]["z"]["w"], 1);
  EXPECT_EQ(analysis.fields[2].value, Json::array({"a", "b"}));
}

// An analysis nested without end is never walked: it reads as the text it is.
TEST(CallAnalysis, NestingPastTheLimitReadsAsText) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const CallAnalysis analysis = CallAnalysis::parse(deep, {});
  ASSERT_TRUE(analysis.rawText.has_value());
  EXPECT_EQ(analysis.rawText->size(), deep.size());
  EXPECT_TRUE(analysis.fields.empty());
  EXPECT_FALSE(CallAnalysis::parse("{\"a\": " + std::string(20, '[') + "1" + std::string(20, ']') + "}", {})
                   .fields.empty())
      << "within the limit";
}

}  // namespace
}  // namespace velmora::jobs
