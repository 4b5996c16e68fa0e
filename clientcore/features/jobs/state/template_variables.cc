/*
 * Finds {{key}} tokens with one scanner and builds the other functions on it. Those that rebuild
 * or cut the text share one walk: copy the plain text from the running position to the token,
 * handle the token, move behind it, and finish with the tail. This works because tokens come in
 * order and do not overlap.
 */
#include "clientcore/features/jobs/state/template_variables.h"

namespace velmora::jobs {
namespace {

bool isKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// The keys are views, so the tokens must not outlive the text.
std::vector<VariableToken> findVariableTokens(std::string_view text) {
  std::vector<VariableToken> tokens;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find("{{", at);
    if (open == std::string_view::npos) break;
    std::size_t end = open + 2;
    while (end < text.size() && isKeyCharacter(text[end])) ++end;
    // Needs at least one key character and the closing braces directly behind it. At the end of
    // the text substr gives fewer than two characters, which cannot match.
    if (end > open + 2 && text.substr(end, 2) == "}}") {
      tokens.push_back({open, end + 2 - open, text.substr(open + 2, end - open - 2)});
      at = end + 2;
    } else {
      // "{{{a}}" holds the token "{{a}}" one brace later: try again from the next character.
      at = open + 1;
    }
  }
  return tokens;
}

std::vector<std::string> referencedVariableKeys(std::string_view text) {
  std::vector<std::string> keys;
  for (const VariableToken& token : findVariableTokens(text)) keys.emplace_back(token.key);
  return keys;
}

// For "Hi {{name}}!" with name set to "Ana", the token has offset 3 and length 8: "Hi " is copied,
// then "Ana", and the tail from 11 adds "!".
std::string substituteVariables(std::string_view text, const std::map<std::string, std::string>& values) {
  if (text.empty() || values.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const VariableToken& token : findVariableTokens(text)) {
    out.append(text.substr(at, token.offset - at));
    const auto found = values.find(std::string(token.key));
    out.append(found == values.end() ? text.substr(token.offset, token.length)
                                     : std::string_view(found->second));
    at = token.offset + token.length;
  }
  out.append(text.substr(at));
  return out;
}

std::vector<VariableRun> tokenizeWithHighlights(std::string_view text,
                                                const std::set<std::string>& knownKeys) {
  std::vector<VariableRun> runs;
  if (text.empty()) return runs;
  if (knownKeys.empty()) {
    runs.push_back({std::string(text), VariableRunStyle::base});
    return runs;
  }
  std::size_t at = 0;
  for (const VariableToken& token : findVariableTokens(text)) {
    // Adjacent tokens have nothing between them, so no empty run is made.
    if (token.offset > at)
      runs.push_back({std::string(text.substr(at, token.offset - at)), VariableRunStyle::base});
    const bool known = knownKeys.count(std::string(token.key)) > 0;
    runs.push_back({std::string(text.substr(token.offset, token.length)),
                    known ? VariableRunStyle::known : VariableRunStyle::unknown});
    at = token.offset + token.length;
  }
  if (at < text.size()) runs.push_back({std::string(text.substr(at)), VariableRunStyle::base});
  return runs;
}

std::vector<GoalBriefPiece> goalBriefPieces(std::string_view text,
                                            const std::map<std::string, std::string>& values,
                                            const std::function<std::string(std::string_view key)>& labelOf) {
  std::vector<GoalBriefPiece> pieces;
  std::size_t at = 0;
  for (const VariableToken& token : findVariableTokens(text)) {
    if (token.offset > at) pieces.push_back({.text = std::string(text.substr(at, token.offset - at))});
    const std::string key(token.key);
    const auto value = values.find(key);
    // An empty value counts as not filled, unlike in substituteVariables, where it removes the
    // token.
    const bool filled = value != values.end() && !value->second.empty();
    // Without a label function the key itself is the label.
    std::string label = labelOf ? labelOf(key) : key;
    // Members are initialized in the order written, so text has copied the label before the last
    // member moves it away.
    pieces.push_back(
        {.text = filled ? value->second : label, .key = key, .filled = filled, .label = std::move(label)});
    at = token.offset + token.length;
  }
  if (at < text.size()) pieces.push_back({.text = std::string(text.substr(at))});
  return pieces;
}

}  // namespace velmora::jobs
