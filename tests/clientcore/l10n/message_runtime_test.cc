// Plural and select choice and the decimal pattern, as the generated catalogs use them.
#include "clientcore/core/i18n/message_runtime.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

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
// The forms of most Polish counted messages: every whole count lands in one, few or many.
constexpr unsigned kOneFewManyOther =
    kOneOther | pluralFormBit(PluralForm::few) | pluralFormBit(PluralForm::many);
constexpr unsigned kOneManyOther = kOneOther | pluralFormBit(PluralForm::many);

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
        // Polish whole counts without a zero form: 0, 5 to 21, 25 and 112 to 114 are many, 2 to 4, 22 to 24
        // and 122 few; a message lacking the form shows other.
        PluralCase{"pl", 0, kOneFewManyOther, PluralForm::many},
        PluralCase{"pl", 1, kOneFewManyOther, PluralForm::one},
        PluralCase{"pl", 2, kOneFewManyOther, PluralForm::few},
        PluralCase{"pl", 11, kOneFewManyOther, PluralForm::many},
        PluralCase{"pl", 14, kOneFewManyOther, PluralForm::many},
        PluralCase{"pl", 25, kOneFewManyOther, PluralForm::many},
        PluralCase{"pl", 100, kOneFewManyOther, PluralForm::many},
        PluralCase{"pl", 112, kOneFewManyOther, PluralForm::many},
        PluralCase{"pl", 122, kOneFewManyOther, PluralForm::few},
        PluralCase{"pl", 3, kOneManyOther, PluralForm::other},
        PluralCase{"pl", 22, kOneOther, PluralForm::other},
        // Italian and Portuguese many for exact millions, other where the message has no many form.
        PluralCase{"it", 1000000, kAll, PluralForm::many}, PluralCase{"it", 1000001, kAll, PluralForm::other},
        PluralCase{"it", 1000000, kOneOther, PluralForm::other},
        PluralCase{"it", 0, kOneOther, PluralForm::other},
        PluralCase{"pt", 1000000, kOneManyOther, PluralForm::many},
        PluralCase{"pt", 2000000, kOneManyOther, PluralForm::many},
        PluralCase{"pt", 1000000, kOneOther, PluralForm::other},
        // Portuguese 0 and 1 are one, as CLDR's rule for "pt" has it (Portugal's own rule is not used), and
        // the Brazilian locale name has the same rule.
        PluralCase{"pt", 0, kOneOther, PluralForm::one}, PluralCase{"pt", 2, kOneOther, PluralForm::other},
        PluralCase{"pt_BR", 0, kOneOther, PluralForm::one},
        PluralCase{"pt_BR", 1000000, kOneManyOther, PluralForm::many},
        // Dutch: only 1 is one.
        PluralCase{"nl", 0, kOneOther, PluralForm::other}, PluralCase{"nl", 1000000, kAll, PluralForm::other},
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
      // The five catalogs of the Italian, Dutch, Polish and Portuguese languages.
      {"it", 1234567, "1.234.567"},
      {"nl", 1000, "1.000"},
      {"pt", 999, "999"},
      {"pt", 1000, "1.000"},
      {"pt_BR", 0, "0"},
      {"pl", 1234567, "1\u00a0234\u00a0567"},
      {"pl", -1500, "-1\u00a0500"},
      {"pl", 999, "999"},
      // Arabic in ASCII digits with "," and a minus sign without a direction mark; Turkish groups with ".";
      // Japanese, Korean and both Chinese catalogs with ",".
      {"ar", 1234567, "1,234,567"},
      {"ar", 999, "999"},
      {"ar", 1000, "1,000"},
      {"ar", -1500, "-1,500"},
      {"ar_EG", 1000, "1,000"},
      {"ar@numbers=arab", 12, "\u0661\u0662"},
      {"tr", 999, "999"},
      {"tr", 1000, "1.000"},
      {"tr", 1234567, "1.234.567"},
      {"ja", 1000, "1,000"},
      {"ko", 1234567, "1,234,567"},
      {"zh", 1000, "1,000"},
      {"zh_Hans", 1234567, "1,234,567"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(formatDecimal(c.locale, c.value), c.expected) << c.locale << " " << c.value;
  }
}

TEST(CatalogLocaleName, keepsShortNamesAndJoinsLanguageAndRegionWithAnUnderscore) {
  struct Case {
    std::string_view name;
    std::string_view expected;
  } table[] = {
      {"it", "it"},
      {"pt", "pt"},
      {"pt_BR", "pt_BR"},
      {"pt-BR", "pt_BR"},
      {"pt-br", "pt_BR"},
      {"pt_br", "pt_BR"},
      {"zh-Hans", "zh_Hans"},
      {"zh_hans", "zh_hans"},
      {"en-xa", "en_XA"},
      {"es-419", "es_419"},
      {"fil-ph", "fil_PH"},
      {"de-CH-1996", "de_CH-1996"},
      {"ptxBR", "ptxBR"},
      {"p-BRx", "p-BRx"},
      {"", ""},
      {"en-", "en-"},
      {"pt-b\u00e9", "pt_B\u00e9"},
  };
  for (const auto& c : table) EXPECT_EQ(canonicalCatalogLocaleName(c.name), c.expected) << c.name;
}

std::set<std::string> icuCategories(const std::string& localeName) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(
      icu::PluralRules::forLocale(icu::Locale(localeName.c_str()), status));
  std::set<std::string> out;
  if (U_FAILURE(status)) return out;
  std::unique_ptr<icu::StringEnumeration> keywords(rules->getKeywords(status));
  while (const char* keyword = keywords->next(nullptr, status)) out.insert(keyword);
  return out;
}

// The catalog generator decides from its own table which plural forms a translation may have; the table must
// say what ICU's rules, which choose the forms at run time, say.
TEST(PluralCategories, theGeneratorsTableIsIcus) {
  std::ifstream in(VELMORA_PLURAL_CATEGORIES_FILE);
  ASSERT_TRUE(in.is_open()) << VELMORA_PLURAL_CATEGORIES_FILE;
  const nlohmann::json table = nlohmann::json::parse(in);
  EXPECT_EQ(table.size(), 13u);
  for (const auto& [language, categories] : table.items()) {
    const std::set<std::string> listed(categories.begin(), categories.end());
    EXPECT_EQ(listed, icuCategories(language)) << language;
  }
  // Catalog names with a region or script take their language's entry.
  EXPECT_EQ(icuCategories("pt_BR"), icuCategories("pt"));
  EXPECT_EQ(icuCategories("zh_Hans"), icuCategories("zh"));
  EXPECT_EQ(icuCategories("en_XA"), icuCategories("en"));
}

// The counts (up to 1000) that ICU's rules put in the "one" category of `localeName`.
std::vector<std::int64_t> icuOneCounts(const std::string& localeName) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(
      icu::PluralRules::forLocale(icu::Locale(localeName.c_str()), status));
  std::vector<std::int64_t> out;
  if (U_FAILURE(status)) return out;
  for (std::int64_t n = 0; n <= 1000; ++n) {
    if (rules->select(static_cast<int32_t>(n)) == icu::UnicodeString("one")) out.push_back(n);
  }
  return out;
}

// The typography test of the catalogs refuses a "one" form that writes a literal count where another count
// than 1 reaches that form (French 0); it learns which counts those are from this table, which must be ICU's.
TEST(PluralCategories, theTableOfCountsInTheOneCategoryIsIcus) {
  std::ifstream in(VELMORA_PLURAL_ONE_COUNTS_FILE);
  ASSERT_TRUE(in.is_open()) << VELMORA_PLURAL_ONE_COUNTS_FILE;
  const nlohmann::json table = nlohmann::json::parse(in);
  EXPECT_EQ(table.size(), 13u);
  for (const auto& [language, counts] : table.items()) {
    EXPECT_EQ(counts.get<std::vector<std::int64_t>>(), icuOneCounts(language)) << language;
  }
  EXPECT_EQ(icuOneCounts("pt_BR"), icuOneCounts("pt"));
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
