// Plural and select choice and the decimal pattern, as the generated catalogs use them.
#include "clientcore/core/i18n/message_runtime.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/clientcore/l10n/icu_test_support.h"

namespace velmora::i18n {
namespace {

constexpr unsigned kOneOther = pluralFormBit(PluralForm::one) | pluralFormBit(PluralForm::other);
constexpr unsigned kZeroOneOther = kOneOther | pluralFormBit(PluralForm::zero);
constexpr unsigned kAll = kZeroOneOther | pluralFormBit(PluralForm::two) | pluralFormBit(PluralForm::few) |
                          pluralFormBit(PluralForm::many);
constexpr unsigned kTwoFewOther =
    pluralFormBit(PluralForm::two) | pluralFormBit(PluralForm::few) | pluralFormBit(PluralForm::other);
constexpr unsigned kOtherOnly = pluralFormBit(PluralForm::other);

struct PluralCase {
  const char* locale;
  std::int64_t count;
  unsigned forms;
  PluralForm expected;
};

class PluralChoice : public ::testing::TestWithParam<PluralCase> {};

TEST_P(PluralChoice, takesTheFormOfTheCountsCategory) {
  const PluralCase& c = GetParam();
  EXPECT_EQ(choosePluralForm(c.locale, c.count, c.forms), c.expected)
      << c.locale << " count " << c.count << " forms " << c.forms;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PluralChoice,
    ::testing::Values(
        // Exact 0, 1 and 2 win when the message has those forms, in every language.
        PluralCase{"en", 0, kZeroOneOther, PluralForm::zero},
        PluralCase{"fr", 0, kZeroOneOther, PluralForm::zero},
        PluralCase{"de", 1, kZeroOneOther, PluralForm::one},
        PluralCase{"es", 2, kZeroOneOther, PluralForm::other},
        PluralCase{"en", 5, kZeroOneOther, PluralForm::other}, PluralCase{"pl", 2, kAll, PluralForm::two},
        PluralCase{"it", 2, kTwoFewOther, PluralForm::two},
        // Without a zero form: English, German and Spanish 0 is "other", French 0 is "one".
        PluralCase{"en", 0, kOneOther, PluralForm::other}, PluralCase{"de", 0, kOneOther, PluralForm::other},
        PluralCase{"es", 0, kOneOther, PluralForm::other}, PluralCase{"fr", 0, kOneOther, PluralForm::one},
        PluralCase{"fr", 1, kOneOther, PluralForm::one}, PluralCase{"fr", 2, kOneOther, PluralForm::other},
        PluralCase{"en_XA", 0, kOneOther, PluralForm::other},
        PluralCase{"en_XA", 1, kOneOther, PluralForm::one},
        // A one form is reached by exactly 1 even where the rules give 1 another category.
        PluralCase{"ja", 1, kOneOther, PluralForm::one}, PluralCase{"ja", 0, kZeroOneOther, PluralForm::zero},
        PluralCase{"ja", 5, kOneOther, PluralForm::other},
        // Polish few and many, each falling back to other when missing.
        PluralCase{"pl", 3, kAll, PluralForm::few}, PluralCase{"pl", 22, kAll, PluralForm::few},
        PluralCase{"pl", 104, kAll, PluralForm::few}, PluralCase{"pl", 12, kAll, PluralForm::many},
        PluralCase{"pl", 5, kAll, PluralForm::many}, PluralCase{"pl", 21, kAll, PluralForm::many},
        PluralCase{"pl", 0, kOneOther, PluralForm::other}, PluralCase{"pl", 5, kOneOther, PluralForm::other},
        // Arabic: the rule's category two reaches the few form when there is no two form.
        PluralCase{"ar", 3, kAll, PluralForm::few}, PluralCase{"ar", 11, kAll, PluralForm::many},
        PluralCase{"ar", 0, kAll, PluralForm::zero}, PluralCase{"ar", 100, kAll, PluralForm::other},
        // Italian and Portuguese many for exact millions.
        PluralCase{"it", 1000000, kAll, PluralForm::many}, PluralCase{"it", 1000001, kAll, PluralForm::other},
        PluralCase{"pt", 0, kOneOther, PluralForm::one},
        PluralCase{"pt", 1000000, kOneOther, PluralForm::other},
        // Only "other": every count, negative ones included.
        PluralCase{"en", 1, kOtherOnly, PluralForm::other},
        // CLDR operands are taken from the absolute value, so -1 is "one" like 1.
        PluralCase{"en", -1, kOneOther, PluralForm::one}, PluralCase{"en", -2, kOneOther, PluralForm::other},
        // An unknown locale name falls back to the root rule.
        PluralCase{"xx", 1, kOneOther, PluralForm::one}, PluralCase{"xx", 7, kAll, PluralForm::other}));

TEST(SelectChoice, matchesTheWholeChoiceThenItsLastDottedPartThenOther) {
  constexpr std::array<std::string_view, 2> cases = {"yearly", "action"};
  struct Case {
    std::string_view choice;
    int expected;
  } table[] = {
      {"yearly", 0},     {"action", 1},   {"BillingCadence.yearly", 0},
      {"a.b.action", 1}, {"monthly", -1}, {"", -1},
      {"yearly.", -1},   {"Yearly", -1},  {".yearly", 0},
      {"yearly.x", -1},  {"yearlyx", -1}, {"x.yearly ", -1},
  };
  for (const Case& c : table) {
    EXPECT_EQ(chooseSelectCase(c.choice, cases), c.expected) << "choice \"" << c.choice << "\"";
  }
}

TEST(SelectChoice, withoutCasesEveryChoiceIsOther) { EXPECT_EQ(chooseSelectCase("anything", {}), -1); }

TEST(DecimalPattern, groupsWithTheLocalesSeparatorFromFourDigits) {
  struct Case {
    const char* locale;
    std::int64_t value;
    std::string expected;
  } table[] = {
      {"en", 1000, "1,000"},
      {"en", 999, "999"},
      {"en", 0, "0"},
      {"en", -1500, "-1,500"},
      {"en", 1234567, "1,234,567"},
      {"en_XA", 1234, "1,234"},
      {"de", 1500, "1.500"},
      // Spanish and Polish group four-digit numbers too (CLDR's minimum grouping is not applied).
      {"es", 1000, "1.000"},
      {"pl", 1000, "1\u00a0000"},
      {"fr", 1234567, "1\u202f234\u202f567"},
      {"pt_BR", -1500, "-1.500"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(formatDecimal(c.locale, c.value), c.expected) << c.locale << " " << c.value;
  }
}

const char* keywordOf(PluralForm form) {
  switch (form) {
    case PluralForm::zero:
      return "zero";
    case PluralForm::one:
      return "one";
    case PluralForm::two:
      return "two";
    case PluralForm::few:
      return "few";
    case PluralForm::many:
      return "many";
    case PluralForm::other:
      break;
  }
  return "other";
}

// The kept decimal formats and plural rules give what ones built for the call give, with the locale changing
// at every call so that a formatter kept for one locale would show in another's text.
TEST(DecimalPattern, keptFormatsAndRulesGiveWhatFreshOnesGive) {
  const char* locales[] = {"en", "de", "es", "pl", "fr",    "pt_BR", "ar",
                           "hi", "fa", "ja", "ru", "en_XA", "xx"};
  const std::int64_t values[] = {0,   1,    2,     3,  5,     11,      21,        22,       104,
                                 999, 1000, 12345, -1, -1234, 1000000, INT64_MIN, INT64_MAX};
  for (const std::int64_t value : values) {
    for (const char* locale : locales) {
      EXPECT_EQ(formatDecimal(locale, value), test::freshDecimal(locale, value)) << locale << " " << value;
      EXPECT_STREQ(keywordOf(pluralCategory(locale, value)), test::freshPluralKeyword(locale, value).c_str())
          << locale << " " << value;
    }
  }
}

}  // namespace
}  // namespace velmora::i18n
