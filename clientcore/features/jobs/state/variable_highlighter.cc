/*
 * Supports editing text with variable tokens: it recognizes the token being typed before the
 * caret, ranks keys for it, writes the chosen one in, and keeps the marks of finished tokens up to
 * date. The highlighter holds its own copy of the text to compare each update with. Its marks are
 * sorted and do not overlap, and update() relies on this for its binary searches.
 */
#include "clientcore/features/jobs/state/variable_highlighter.h"

#include <algorithm>
#include <cstring>

#include "clientcore/features/jobs/state/template_variables.h"

namespace velmora::jobs {
namespace {

// The characters a token can consist of. Any other character ends a run, so no token crosses it.
bool inRun(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '{' ||
         c == '}';
}

bool isKey(char c) { return inRun(c) && c != '{' && c != '}'; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// Walks back over key characters to the two opening braces. "Hi {{na" gives offset 3 and query
// "na"; directly after the braces the query is empty.
std::optional<OpenVariableToken> openVariableToken(std::string_view beforeCaret) {
  std::size_t start = beforeCaret.size();
  while (start > 0 && isKey(beforeCaret[start - 1])) --start;
  if (start < 2 || beforeCaret[start - 1] != '{' || beforeCaret[start - 2] != '{') return std::nullopt;
  return OpenVariableToken{start - 2, std::string(beforeCaret.substr(start))};
}

// Keys that start with the query come before those that only contain it, each group in its given
// order. Case is ignored for ASCII letters: "na" turns {"surname", "Name"} into {"Name",
// "surname"}.
std::vector<std::string> filterVariableSuggestions(const std::vector<std::string>& keys,
                                                   std::string_view query) {
  if (query.empty()) return keys;
  const std::string wanted = lowered(query);
  std::vector<std::string> starting;
  std::vector<std::string> containing;
  for (const std::string& key : keys) {
    const std::size_t at = lowered(key).find(wanted);
    if (at == 0) {
      starting.push_back(key);
    } else if (at != std::string::npos) {
      containing.push_back(key);
    }
  }
  starting.insert(starting.end(), containing.begin(), containing.end());
  return starting;
}

// In "Hi {{na}} x" with open offset 3, caret 7 and key "name", the two closing braces are taken
// over, giving "Hi {{name}} x" with the caret at 11, behind the token. Offsets past the end are
// clamped.
CompletedVariable completeVariableToken(std::string_view text, std::size_t openOffset, std::size_t caret,
                                        std::string_view key) {
  caret = std::min(caret, text.size());
  openOffset = std::min(openOffset, caret);
  std::size_t after = caret;
  while (after < text.size() && after - caret < 2 && text[after] == '}') ++after;
  CompletedVariable out;
  out.text.reserve(text.size() + key.size() + 4);
  out.text.append(text.substr(0, openOffset));
  out.text.append("{{").append(key).append("}}");
  out.caret = out.text.size();
  out.text.append(text.substr(after));
  return out;
}

void VariableHighlighter::reset(std::string_view text) {
  text_.assign(text);
  marks_.clear();
  for (const VariableToken& token : findVariableTokens(text_)) marks_.push_back({token.offset, token.length});
}

// Rescans only the runs an edit touches. From "a {{x}} b" to "a {{xy}} b" the prefix is 5 and the
// suffix 4, so [5, 6) is new; widened to [2, 8), it is scanned as "{{xy}}".
void VariableHighlighter::update(std::string_view text) {
  const std::string_view old(text_);
  if (old == text) return;
  // The edit: what differs between the common start and the common end (compared in blocks first).
  const std::size_t shorter = std::min(old.size(), text.size());
  constexpr std::size_t kBlock = 64;
  std::size_t prefix = 0;
  while (prefix + kBlock <= shorter && std::memcmp(old.data() + prefix, text.data() + prefix, kBlock) == 0)
    prefix += kBlock;
  while (prefix < shorter && old[prefix] == text[prefix]) ++prefix;
  // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix takes both characters,
  // so the suffix stays 0 and the edit is one inserted character.
  const std::size_t room = shorter - prefix;
  std::size_t suffix = 0;
  while (suffix + kBlock <= room && std::memcmp(old.data() + old.size() - suffix - kBlock,
                                                text.data() + text.size() - suffix - kBlock, kBlock) == 0)
    suffix += kBlock;
  while (suffix < room && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;
  const std::size_t oldEnd = old.size() - suffix;   // the edited range [prefix, oldEnd) of the old text
  const std::size_t newEnd = text.size() - suffix;  // and [prefix, newEnd) of the new one

  // Widen to whole runs of the new text, which tokens cannot leave.
  std::size_t from = prefix;
  while (from > 0 && inRun(text[from - 1])) --from;
  std::size_t to = newEnd;
  while (to < text.size() && inRun(text[to])) ++to;
  // Everything from newEnd on is shared with the old text, so the distance past the edit is the
  // same in both.
  const std::size_t oldTo = to - newEnd + oldEnd;  // the same place in the old text

  // The marks before the runs stay, those in them are read again, those after them move.
  const auto first = std::partition_point(marks_.begin(), marks_.end(), [from](const VariableMark& mark) {
    return mark.offset + mark.length <= from;
  });
  const auto last = std::partition_point(first, marks_.end(),
                                         [oldTo](const VariableMark& mark) { return mark.offset < oldTo; });
  // The subtraction comes first and cannot wrap, as these marks start at or behind oldEnd.
  for (auto after = last; after != marks_.end(); ++after) after->offset = after->offset - oldEnd + newEnd;
  std::vector<VariableMark> read;
  for (const VariableToken& token : findVariableTokens(text.substr(from, to - from)))
    read.push_back({token.offset + from, token.length});
  // The new marks go where the old ones were, which keeps the order sorted.
  const auto at = marks_.erase(first, last);
  marks_.insert(at, read.begin(), read.end());
  text_.replace(prefix, oldEnd - prefix, text.substr(prefix, newEnd - prefix));
}

}  // namespace velmora::jobs
