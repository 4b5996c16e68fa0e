#pragma once

// VariableHighlighter: the variable tokens of a text being edited, kept up to date one edit at a time. A
// token only ever spans braces, letters, digits and underscores, so each maximal run of those characters is
// tokenised on its own: an edit re-reads the runs it touches, keeps the tokens before them and moves the
// ones after them by the change in length. The result is always the one findVariableTokens gives for the
// whole text.
//
//   VariableHighlighter marks;
//   marks.update("Hi {{name}}");          // one token at 3
//   marks.update("Hi {{name}} and {{c");  // the edit at the end is read; the first token is kept

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::jobs {

struct VariableMark {
  std::size_t offset = 0;  // of the first brace, in bytes
  std::size_t length = 0;  // braces included

  bool operator==(const VariableMark&) const = default;
};

// The open token right before the caret: "{{" and the key characters typed after it, at the very end of
// `beforeCaret`. Gives its offset and the typed characters, or none.
struct OpenVariableToken {
  std::size_t offset = 0;
  std::string query;

  bool operator==(const OpenVariableToken&) const = default;
};
std::optional<OpenVariableToken> openVariableToken(std::string_view beforeCaret);

// The keys to suggest for a query, without regard to case: those that start with it, then those that
// contain it elsewhere, each group in the given order. An empty query suggests every key.
std::vector<std::string> filterVariableSuggestions(const std::vector<std::string>& keys,
                                                   std::string_view query);

// `text` with the open token at `openOffset` completed to {{key}}, up to two "}" right after the caret
// taken in; gives the new text and the caret after the token (byte offsets).
struct CompletedVariable {
  std::string text;
  std::size_t caret = 0;

  bool operator==(const CompletedVariable&) const = default;
};
CompletedVariable completeVariableToken(std::string_view text, std::size_t openOffset, std::size_t caret,
                                        std::string_view key);

class VariableHighlighter {
 public:
  // Takes the new text whole: the edit is where it differs from the previous one.
  void update(std::string_view text);
  // Reads the text from scratch.
  void reset(std::string_view text);

  const std::string& text() const { return text_; }
  const std::vector<VariableMark>& marks() const { return marks_; }
  std::string_view keyOf(const VariableMark& mark) const {
    return std::string_view(text_).substr(mark.offset + 2, mark.length - 4);
  }

 private:
  std::string text_;
  std::vector<VariableMark> marks_;
};

}  // namespace velmora::jobs
