// The call analysis as the service sends it: JSON inside a Markdown fence or bare, prose, JSON values that
// are not objects, keys the result card shows elsewhere, values that hold nothing, and nesting past what the
// reader allows.

#include "clientcore/features/jobs/state/call_analysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"

namespace velmora::jobs {
namespace {

using Json = nlohmann::ordered_json;

// Keys are kept in field order, so comparing the result checks the order as well as which fields
// are there.
std::vector<std::string> keysOf(const CallAnalysis& analysis) {
  std::vector<std::string> keys;
  for (const CallAnalysisField& field : analysis.fields) keys.push_back(field.key);
  return keys;
}

TEST(CallAnalysis, ReadsWhatTheServiceSends) {
  struct Case {
    std::string name;
    // No value stands for an analysis the service did not send; it has to read the same as blank
    // text.
    std::optional<std::string> text;
    std::optional<std::string> raw;
    std::vector<std::string> keys;
  };
  // Prose ends up in `raw`, trimmed at both ends, and so does text behind a fence in capitals,
  // fence included. A bare 42 or true becomes one field with an empty key, while null, [] and a
  // blank JSON text give nothing at all. Zero counts as a value, so "f": 0 stays where "a" to "d"
  // drop out.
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
    // The second argument lists keys to leave out. In the last row it removes outcome, summary and
    // collected_data, so only mood remains.
    const CallAnalysis analysis = CallAnalysis::parse(one.text, {"outcome", "summary", "collected_data"});
    EXPECT_EQ(analysis.rawText, one.raw) << one.name;
    EXPECT_EQ(keysOf(analysis), one.keys) << one.name;
    // Empty means neither raw text nor fields: prose has no keys but is not empty, because its raw
    // text is set.
    EXPECT_EQ(analysis.isEmpty(), !one.raw && one.keys.empty()) << one.name;
  }
}

TEST(CallAnalysis, KeepsValuesAsDecodedAndTextUntrimmed) {
  const CallAnalysis analysis = CallAnalysis::parse(
      R"({"note": " spaced ", "nested": {"x": {"y": {"z": {"w": 1}}}}, "list": ["a", "b"]})", {});
  ASSERT_EQ(analysis.fields.size(), 3u);
  // Blanks around a text inside an object are kept, unlike those around prose. The parentheses
  // keep the macro from splitting its arguments at the commas within the braces.
  EXPECT_EQ(analysis.fields[0].value, (CallAnalysisValue{.key = "note", .text = " spaced "}));
  // Points into `analysis` and goes one level down per key, x to w. The size is asserted before
  // front(), which must not be called on an empty vector.
  const CallAnalysisValue* inner = &analysis.fields[1].value;
  for (const char* key : {"x", "y", "z", "w"}) {
    ASSERT_EQ(inner->items.size(), 1u) << key;
    inner = &inner->items.front();
    EXPECT_EQ(inner->key, key);
  }
  EXPECT_EQ(inner->kind, CallAnalysisValue::Kind::number) << "a positive integer reads as a number";
  EXPECT_EQ(inner->number, 1);
  // The items of a list carry no key, and they keep the order in which they were sent.
  EXPECT_EQ(analysis.fields[2].value,
            (CallAnalysisValue{.kind = CallAnalysisValue::Kind::list,
                               .key = "list",
                               .items = {CallAnalysisValue{.text = "a"}, CallAnalysisValue{.text = "b"}}}));
}

// One value of the analysis as the card lays it out: its kind, what it holds, and what is left out.
TEST(CallAnalysis, AValueReadsIntoItsKindKeepingOnlyWhatHoldsSomething) {
  using Kind = CallAnalysisValue::Kind;
  struct Case {
    std::string name;
    std::string json;
    // No value means that nothing would be left to show, so the caller leaves the entry out.
    std::optional<CallAnalysisValue> value;
  };
  const CallAnalysisValue a{.text = "a"};
  // Emptiness is decided from the inside out: [null, "", [], {}] loses all four items and then
  // counts as empty itself, while [["a"], []] keeps its first inner list. Of the numbers, -3 is
  // the one that reads as Kind::integer; 0 and 2.5 read as Kind::number.
  const std::vector<Case> cases{
      {"a text, untrimmed", R"(" calm ")", CallAnalysisValue{.text = " calm "}},
      {"a blank text", R"("  ")", std::nullopt},
      {"null", "null", std::nullopt},
      {"false still says something", "false", CallAnalysisValue{.kind = Kind::truth, .truth = false}},
      {"true", "true", CallAnalysisValue{.kind = Kind::truth, .truth = true}},
      {"a negative integer", "-3", CallAnalysisValue{.kind = Kind::integer, .integer = -3}},
      {"zero", "0", CallAnalysisValue{.kind = Kind::number, .number = 0}},
      {"a fraction", "2.5", CallAnalysisValue{.kind = Kind::number, .number = 2.5}},
      {"an empty list", "[]", std::nullopt},
      {"a list of nothing", R"([null, "", [], {}])", std::nullopt},
      {"a list keeps its order and drops what is empty", R"(["b", null, "a", " "])",
       CallAnalysisValue{.kind = Kind::list, .items = {CallAnalysisValue{.text = "b"}, a}}},
      {"an object keeps the service's order and its members' names",
       R"({"zeta": "a", "blank": "", "alpha": true})",
       CallAnalysisValue{.kind = Kind::object,
                         .items = {CallAnalysisValue{.key = "zeta", .text = "a"},
                                   CallAnalysisValue{.kind = Kind::truth, .key = "alpha", .truth = true}}}},
      {"an object of nothing", R"({"a": null, "b": {"c": []}})", std::nullopt},
      {"lists inside a list", R"([["a"], []])",
       CallAnalysisValue{.kind = Kind::list, .items = {CallAnalysisValue{.kind = Kind::list, .items = {a}}}}},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    EXPECT_EQ(CallAnalysisValue::fromJson(Json::parse(one.json)), one.value);
  }
  // The optional second argument becomes the key of the value, which is how an object's member
  // gets its name.
  EXPECT_EQ(CallAnalysisValue::fromJson(Json("x"), "mood")->key, "mood");
  // Two plain texts hold no container; in the next check the object beside the 1 is enough to make
  // it true.
  EXPECT_TRUE((CallAnalysisValue{.kind = Kind::list, .items = {a, a}}).holdsContainers() == false);
  EXPECT_TRUE(CallAnalysisValue::fromJson(Json::parse(R"([1, {"a": 1}])"))->holdsContainers());
}

// A value past the depth the card lays out reads as one line in the catalog's words and the locale's numbers.
TEST(CallAnalysis, AValueReadsAsOneLine) {
  static const std::unique_ptr<AppLocalizations> en =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  struct Case {
    std::string json;
    std::string shown;
  };
  // A text is trimmed here, though the value itself keeps its blanks. Empty items leave no gap, so
  // ["a", null, 2] gives "a, 2". An object shows its values without their names, and "a" comes
  // before "b" although it was sent after it.
  const std::vector<Case> cases{
      {R"(" calm ")", "calm"},       {"true", "Yes"},
      {"-1234", "-1,234"},           {"1234.5", "1,234.5"},
      {R"(["a", null, 2])", "a, 2"}, {R"({"b": "second", "a": false})", "No, second"},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.json);
    // Every row holds something, so fromJson gives a value and the arrow has one to follow.
    EXPECT_EQ(CallAnalysisValue::fromJson(Json::parse(one.json))->shownText(*en, "en"), one.shown);
  }
}

// An analysis nested without end is never walked: it reads as the text it is.
TEST(CallAnalysis, NestingPastTheLimitReadsAsText) {
  // 100000 lists within each other, 200000 characters in all; a reader that recursed once per
  // level could run out of stack on it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const CallAnalysis analysis = CallAnalysis::parse(deep, {});
  ASSERT_TRUE(analysis.rawText.has_value());
  // The whole text is kept, not cut at the depth where reading stopped.
  EXPECT_EQ(analysis.rawText->size(), deep.size());
  EXPECT_TRUE(analysis.fields.empty());
  // Twenty lists inside one object still read as fields, so the limit may not be set below that
  // depth without changing this test.
  EXPECT_FALSE(CallAnalysis::parse("{\"a\": " + std::string(20, '[') + "1" + std::string(20, ']') + "}", {})
                   .fields.empty())
      << "within the limit";
}

}  // namespace
}  // namespace velmora::jobs
