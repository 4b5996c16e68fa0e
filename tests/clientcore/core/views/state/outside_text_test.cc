/*
 * Checks how text from outside the app is made fit to display: reduced to one valid line without
 * direction controls, cut at a limit, and wrapped in an isolate when placed inside a message. Both
 * functions return a new string, and the isolating one also removes controls from the value before
 * wrapping it.
 */
#include "clientcore/core/views/state/outside_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(OutsideText, ShowsOneLineOfValidTextWithoutDirectionControls) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // Direction controls are removed without a trace, while a run of breaks or tabs leaves one
  // space, or nothing at either end. Each invalid byte gets its own replacement character. The s
  // suffix on the NUL case keeps the text after the NUL, which a plain literal would lose on
  // conversion to a string.
  const std::vector<Case> cases{
      {"plain", "Dr. Patel’s office", "Dr. Patel’s office"},
      {"markup stays text", "<b>bold</b> &amp;", "<b>bold</b> &amp;"},
      {"every direction control goes",
       "a\u202Ab\u202Bc\u202Cd\u202De\u202Ef\u2066g\u2067h\u2068i\u2069j\u200Ek\u200Fl\u061Cm",
       "abcdefghijklm"},
      {"right-to-left text keeps its letters", "مرحبا 123", "مرحبا 123"},
      {"line breaks and tabs become one space", "first\n\n\tsecond\r\nthird\u2028fourth",
       "first second third fourth"},
      {"leading and trailing breaks vanish", "\nname\n", "name"},
      {"a NUL is a control, and the rest still shows", "before\0after"s, "before after"},
      {"invalid UTF-8 is replaced", "ok\xff\xfe", "ok\uFFFD\uFFFD"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(outsideDisplayText(c.in), c.out) << c.name;
}

TEST(OutsideText, CutsLongTextsAtTheLimitInCharacters) {
  // The ellipsis comes on top of the limit, and a text of exactly the limit is left whole.
  EXPECT_EQ(outsideDisplayText(std::string(600, 'x')), std::string(kOutsideTextLimit, 'x') + "…");
  EXPECT_EQ(outsideDisplayText(std::string(kOutsideTextLimit, 'x')), std::string(kOutsideTextLimit, 'x'));
  // Characters, not bytes: five two-byte letters fit a limit of five.
  EXPECT_EQ(outsideDisplayText("ééééé", 5), "ééééé");
  EXPECT_EQ(outsideDisplayText("éééééé", 5), "ééééé…");
  // The break is turned into a space before the cut and counts as the fourth character, so the
  // space stays in front of the ellipsis.
  EXPECT_EQ(outsideDisplayText("abc\ndef", 4), "abc …");
}

// The isolate keeps the value's direction from reordering the message around it, which works only
// while the added pair is the only one.
TEST(OutsideText, IsolatesWhatItInsertsIntoAMessage) {
  EXPECT_EQ(isolatedOutsideText("Linear"), "\u2068Linear\u2069");
  // A closing isolate inside the value cannot end the isolate early.
  EXPECT_EQ(isolatedOutsideText("x\u2069y"), "\u2068xy\u2069");
}

}  // namespace
}  // namespace velmora
