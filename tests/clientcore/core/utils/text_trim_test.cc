// The client's one trim: which characters are white space at either end, and what stays.
#include "clientcore/core/utils/text_trim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::utils {
namespace {

TEST(TextTrim, RemovesWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string trimmed;
  };
  // Literals are split after a hex escape because "a" and "d" are hex digits too: "\x85ada" would
  // be read as one escape. The hair space ends in byte 8a and the zero-width space, which stays,
  // in 8b, so the two sit right at the border. In the last rows the bytes form no whole character
  // and count as text, which also protects the blank before "\xe3\x80".
  const std::vector<Case> cases{
      {"empty", "", ""},
      {"nothing to trim", "a b", "a b"},
      {"ASCII blanks", "  ada  ", "ada"},
      {"tabs", "\tada\t\t", "ada"},
      {"CR and LF", "\r\nada\r\n", "ada"},
      {"vertical tab and form feed", "\v\fada\f\v", "ada"},
      {"next line",
       "\xc2\x85"
       "ada\xc2\x85",
       "ada"},
      {"no-break space",
       "\xc2\xa0"
       "ada\xc2\xa0",
       "ada"},
      {"Ogham space mark",
       "\xe1\x9a\x80"
       "ada",
       "ada"},
      {"en quad and hair space",
       "\xe2\x80\x80"
       "ada\xe2\x80\x8a",
       "ada"},
      {"em space",
       "\xe2\x80\x83"
       "ada\xe2\x80\x83",
       "ada"},
      {"line and paragraph separators",
       "\xe2\x80\xa8"
       "ada\xe2\x80\xa9",
       "ada"},
      {"narrow no-break space", "ada\xe2\x80\xaf", "ada"},
      {"medium mathematical space",
       "\xe2\x81\x9f"
       "ada",
       "ada"},
      {"ideographic space",
       "\xe3\x80\x80"
       "ada\xe3\x80\x80",
       "ada"},
      {"byte-order mark",
       "\xef\xbb\xbf"
       "ada",
       "ada"},
      {"mixed run",
       " \t\xc2\xa0\r\n\xe3\x80\x80"
       "ada \xe2\x80\x83\n",
       "ada"},
      {"inner white space stays", " a\xc2\xa0\tb ", "a\xc2\xa0\tb"},
      {"all blank", " \t\r\n\xc2\xa0\xe3\x80\x80", ""},
      {"zero-width space is text",
       "\xe2\x80\x8b"
       "ada\xe2\x80\x8b",
       "\xe2\x80\x8b"
       "ada\xe2\x80\x8b"},
      {"word joiner is text",
       "\xe2\x81\xa0"
       "ada",
       "\xe2\x81\xa0"
       "ada"},
      {"a letter after a space", " \xc3\xa9 ", "\xc3\xa9"},
      {"a cut no-break space at the end stays", "ada\xc2", "ada\xc2"},
      {"a lone continuation byte stays",
       "\xa0"
       "ada\xa0",
       "\xa0"
       "ada\xa0"},
      {"a cut ideographic space stays", "ada \xe3\x80", "ada \xe3\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trimWhiteSpace(c.text), c.trimmed);
    // The copying form must agree with the view on the same rows.
    EXPECT_EQ(trimmedCopy(c.text), c.trimmed);
  }
}

TEST(TextTrim, GivesAViewIntoTheText) {
  // The text is a named variable because the view points into it; a temporary would be gone before
  // the checks.
  const std::string text = "  ada ";
  const std::string_view trimmed = trimWhiteSpace(text);
  // Two blanks are skipped, so the view starts at offset 2 and covers the 3 bytes of "ada",
  // without a copy.
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(trimmed.size(), 3u);
}

}  // namespace
}  // namespace velmora::utils
