// The variable marks of a text under edit, kept up to date one edit at a time, always equal to reading the
// whole text again; the open token before the caret, the suggestions for what is typed and taking one.

#include "clientcore/features/jobs/state/variable_highlighter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "clientcore/features/jobs/state/template_variables.h"

namespace velmora::jobs {
namespace {

std::vector<VariableMark> fromScratch(std::string_view text) {
  std::vector<VariableMark> marks;
  for (const VariableToken& token : findVariableTokens(text)) marks.push_back({token.offset, token.length});
  return marks;
}

TEST(VariableHighlighter, EditsGiveTheMarksOfTheWholeText) {
  struct Case {
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"Hi {{name", "Hi {{name}}"},                             // a token closes
      {"Hi {{name}} and {{city}}", "Hi {{nme}} and {{city}}"},  // an edit inside a token
      {"{{a}}{{b}}", "{{a}}x{{b}}"},                            // between two tokens that touch
      {"{{a}} {{b}}", "{{a}}{{b}}"},                            // the separator goes: one run
      {"{{{a}}", "{{a}}"},                                      // a brace more or less
      {"x {{a}} y {{b}} z", "x {{a}} y"},                       // the end cut off
      {"{{a}} ü {{b}}", "{{a}} üü {{b}}"},                      // non-ASCII around tokens
      {"plain", ""},
      {"", "{{k}}"},
  };
  for (const Case& one : cases) {
    VariableHighlighter marks;
    marks.reset(one.before);
    marks.update(one.after);
    EXPECT_EQ(marks.marks(), fromScratch(one.after)) << one.before << " -> " << one.after;
  }
}

TEST(VariableHighlighter, RandomEditsMatchReadingFromScratch) {
  std::mt19937 random(7);
  const std::string alphabet = "{}ab_ 9.";
  std::string text = "Dear {{first_name}}, your {{order}} ships {{day}}.";
  VariableHighlighter marks;
  marks.reset(text);
  for (int step = 0; step < 3000; ++step) {
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    const std::size_t removed = std::min<std::size_t>(random() % 3, text.size() - at);
    std::string inserted;
    for (std::size_t n = random() % 3; n > 0; --n) inserted += alphabet[random() % alphabet.size()];
    text = text.substr(0, at) + inserted + text.substr(at + removed);
    marks.update(text);
    ASSERT_EQ(marks.marks(), fromScratch(text)) << text;
  }
}

TEST(VariableHighlighter, OpenTokenSuggestionsAndCompletion) {
  EXPECT_EQ(openVariableToken("Hi {{na"), (OpenVariableToken{3, "na"}));
  EXPECT_EQ(openVariableToken("Hi {{"), (OpenVariableToken{3, ""}));
  EXPECT_FALSE(openVariableToken("Hi {na"));
  EXPECT_FALSE(openVariableToken("Hi {{na me"));
  EXPECT_FALSE(openVariableToken("{{name}}"));

  const std::vector<std::string> keys = {"first_name", "name", "company_name"};
  EXPECT_EQ(filterVariableSuggestions(keys, "NA"),
            (std::vector<std::string>{"name", "first_name", "company_name"}));
  EXPECT_EQ(filterVariableSuggestions(keys, ""), keys);
  EXPECT_TRUE(filterVariableSuggestions(keys, "zz").empty());

  struct Case {
    std::string text;
    std::size_t caret;
    std::string expected;
    std::size_t expectedCaret;
  };
  const std::vector<Case> cases = {
      {"{{na}}", 4, "{{name}}", 8},
      {"{{na}", 4, "{{name}}", 8},
      {"{{na", 4, "{{name}}", 8},
      {"{{name}}", 4, "{{name}}me}}", 8},  // only braces right after the caret are taken in
      {"x {{na}}} y", 6, "x {{name}}} y", 10},
  };
  for (const Case& one : cases) {
    const CompletedVariable done = completeVariableToken(one.text, one.text.find("{{"), one.caret, "name");
    EXPECT_EQ(done.text, one.expected) << one.text;
    EXPECT_EQ(done.caret, one.expectedCaret) << one.text;
  }
}

}  // namespace
}  // namespace velmora::jobs
