// The writing direction of locales, and left-to-right isolates around numbers placed in texts, with
// hostile texts that carry direction controls of their own, and around the addresses inside a text.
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

// Each URL and e-mail address of a text as an isolate of its own; the sentence's punctuation after it, other
// words and other scripts outside. In a right-to-left paragraph "https://." otherwise shows as ".//:https".
TEST(TextDirection, theAddressesInsideATextAreIsolatedOneByOne) {
  struct Case {
    const char* label;
    std::string text;
    std::string isolated;
  } table[] = {
      {"the scheme a field needs, before the full stop", "أدخل عنوان URL صالحًا يبدأ بـ https://.",
       "أدخل عنوان URL صالحًا يبدأ بـ \u2066https://\u2069."},
      {"two schemes", "Enter a valid URL that starts with http:// or https://.",
       "Enter a valid URL that starts with \u2066http://\u2069 or \u2066https://\u2069."},
      {"a whole URL with its path and query", "افتح https://example.com/a?b=1#c، ثم",
       "افتح \u2066https://example.com/a?b=1#c\u2069، ثم"},
      {"a URL in brackets keeps the bracket outside", "(https://example.com/x).",
       "(\u2066https://example.com/x\u2069)."},
      {"an e-mail address", "أرسلنا رمزًا إلى ada@example.com.",
       "أرسلنا رمزًا إلى \u2066ada@example.com\u2069."},
      {"Japanese around an address without spaces", "https://で始まるURL", "\u2066https://\u2069で始まるURL"},
      {"no address: an at sign alone, a mention, a time", "@ada 10:30 a@b", "@ada 10:30 a@b"},
      {"a word before a colon is no scheme", "URL: https", "URL: https"},
      {"empty", "", ""},
  };
  for (const Case& c : table) EXPECT_EQ(isolateAddresses(c.text), c.isolated) << c.label;
}

// A value placed into a sentence: a number as one isolate, an address isolated, a name as it is.
TEST(TextDirection, aValueForASentenceIsIsolatedWhenItIsANumberOrAnAddress) {
  struct Case {
    const char* label;
    std::string value;
    std::string shown;
  } table[] = {
      {"an international number", "+1 415-555-0100", "\u2066+1 415-555-0100\u2069"},
      {"digits only", "0100", "\u20660100\u2069"},
      {"a number with its own controls", "\u202e+44 20\u2069 7946", "\u2066+44 20 7946\u2069"},
      {"an e-mail address", "ada@example.com", "\u2066ada@example.com\u2069"},
      {"a URL", "https://example.com", "\u2066https://example.com\u2069"},
      {"a Latin name", "Ada Lovelace", "Ada Lovelace"},
      {"an Arabic name", "سارة", "سارة"},
      {"empty", "", ""},
  };
  for (const Case& c : table) EXPECT_EQ(isolateForText(c.value), c.shown) << c.label;
}

}  // namespace
}  // namespace velmora::i18n
