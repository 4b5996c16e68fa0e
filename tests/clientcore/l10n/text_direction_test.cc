// The writing direction of locales, and left-to-right isolates around numbers placed in texts, with
// hostile texts that carry direction controls of their own.
#include "clientcore/core/i18n/text_direction.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::i18n {
namespace {

TEST(TextDirection, rightToLeftLocalesAreThoseOfRightToLeftScripts) {
  struct Case {
    const char* tag;
    bool rightToLeft;
  } table[] = {
      {"ar", true},    {"ar-EG", true},  {"ar-SA", true},    {"he", true},       {"iw", true},
      {"fa-IR", true}, {"ur", true},     {"az-Arab", true},  {"ar-Latn", false}, {"az", false},
      {"en", false},   {"en-XA", false}, {"de", false},      {"ja", false},      {"ko", false},
      {"tr", false},   {"zh", false},    {"zh-Hans", false}, {"pt-BR", false},   {"", false},
      {"xx", false},   {"_", false},
  };
  for (const Case& c : table) EXPECT_EQ(isRightToLeft(parseLocaleTag(c.tag)), c.rightToLeft) << c.tag;
}

TEST(TextDirection, anIsolateWrapsTheTextAndDropsTheDirectionControlsInsideIt) {
  const std::string lri = "\u2066";
  const std::string pdi = "\u2069";
  struct Case {
    const char* label;
    std::string text;
    std::string inside;
  } table[] = {
      {"a number", "+1 415 555 0134", "+1 415 555 0134"},
      {"empty", "", ""},
      {"a code", "482 913", "482 913"},
      {"an early pop of the isolate", "+44 20\u2069 7946 0958", "+44 20 7946 0958"},
      {"a right-to-left override", "\u202e4321", "4321"},
      {"embeddings and a pop", "\u202a12\u202b34\u202c", "1234"},
      {"marks", "\u200e1\u200f2\u061c3", "123"},
      {"nested isolates", "\u2067\u20681\u2066\u2069", "1"},
      {"Arabic text and digits stay", "رقم 12", "رقم 12"},
      {"other characters beside the controls stay", "\u2060\u2070\u202f\u200d", "\u2060\u2070\u202f\u200d"},
      {"cut UTF-8 stays as it is", "12\xe2\x81", "12\xe2\x81"},
  };
  for (const Case& c : table) EXPECT_EQ(isolateLeftToRight(c.text), lri + c.inside + pdi) << c.label;
}

}  // namespace
}  // namespace velmora::i18n
