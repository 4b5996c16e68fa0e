#pragma once

// Variable tokens in the mission texts of templates and job drafts: {{business_name}} stands for the value a
// job supplies under the key business_name. A token is two opening braces, one or more ASCII letters, digits
// or underscores, and two closing braces, nothing else between them ({{ name }} is no token); keys are
// compared exactly, case included. Tokens are found left to right and never overlap.
//
//   referencedVariableKeys("Hi {{name}}, call {{name}}")         -> {"name", "name"}
//   substituteVariables("{{a}}{{b}}", {{"a", "x"}})               -> "x{{b}}"
//   tokenizeWithHighlights("{{a}} and {{b}}", {"a"})              -> known "{{a}}", base " and ", unknown
//   "{{b}}"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::jobs {

// The token as a regular expression, for documentation and for peers that match it themselves.
inline constexpr std::string_view variableTokenPattern = R"(\{\{([a-zA-Z0-9_]+)\}\})";

struct VariableToken {
  std::size_t offset = 0;  // of the first brace, in bytes
  std::size_t length = 0;  // braces included
  std::string_view key;

  bool operator==(const VariableToken&) const = default;
};

// Every token of the text, in order; the keys view into the text.
std::vector<VariableToken> findVariableTokens(std::string_view text);

// The keys of all tokens in the order they occur, duplicates kept.
std::vector<std::string> referencedVariableKeys(std::string_view text);

// Each token replaced by the value of its key. A token without an entry stays as it is, braces included; an
// entry with the empty text removes the token. Values are put in as they are, never scanned again.
std::string substituteVariables(std::string_view text, const std::map<std::string, std::string>& values);

enum class VariableRunStyle { base, known, unknown };

struct VariableRun {
  std::string text;
  VariableRunStyle style = VariableRunStyle::base;

  bool operator==(const VariableRun&) const = default;
};

// The text cut into runs for display: the plain text between tokens in the base style, each token (braces
// included) in the known style when its key is known, else the unknown one. No empty run is made; an empty
// text gives no run, and with no known keys at all the whole text is one base run.
std::vector<VariableRun> tokenizeWithHighlights(std::string_view text,
                                                const std::set<std::string>& knownKeys);

// One piece of a goal brief: the plain text between tokens, or a token shown as a chip with the value of its
// key when that is not empty, else with the key's label (and then marked as waiting for a value).
struct GoalBriefPiece {
  std::string text;
  std::optional<std::string> key;  // none: plain text
  bool filled = false;
  std::string label;  // of the key

  bool operator==(const GoalBriefPiece&) const = default;
};

// The objective cut into the pieces of its goal brief, in order; an empty text gives none.
std::vector<GoalBriefPiece> goalBriefPieces(std::string_view text,
                                            const std::map<std::string, std::string>& values,
                                            const std::function<std::string(std::string_view key)>& labelOf);

}  // namespace velmora::jobs
