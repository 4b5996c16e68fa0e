// Choosing a catalog for a locale, the fallback for catalogs not written yet, and the catalog of code
// without a screen.
#include <gtest/gtest.h>

#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/default_formatting_locale.h"

namespace velmora::i18n {
namespace {

// Restores the default formatting locale when a test ends, also when a fatal assertion returns
// early. Create it before the first change, because it saves whatever is set at that moment.
class DefaultLocaleGuard {
 public:
  DefaultLocaleGuard() : saved_(defaultFormattingLocale()) {}
  ~DefaultLocaleGuard() { setDefaultFormattingLocale(saved_); }

 private:
  std::string saved_;
};

// Regions are dropped except where a variant has its own catalog: "pt-BR" stays apart while
// "pt-PT" becomes "pt". For Chinese the script decides, so "zh-TW" gives "zh".
TEST(CatalogLookup, namesTheCatalogOfALocale) {
  struct Case {
    const char* locale;
    const char* expected;
  } table[] = {
      {"zh-Hans-CN", "zh_Hans"},
      {"zh-Hans", "zh_Hans"},
      {"zh-Hant", "zh"},
      {"zh-TW", "zh"},
      {"zh", "zh"},
      {"en-XA", "en_XA"},
      {"en-GB", "en"},
      {"en-US", "en"},
      {"pt-BR", "pt_BR"},
      {"pt-PT", "pt"},
      {"pt", "pt"},
      {"it-CH", "it"},
      {"nl-BE", "nl"},
      {"de", "de"},
      {"ar-EG", "ar"},
      {"tr", "tr"},
      {"ko", "ko"},
      {"ja", "ja"},
      {"pl-PL", "pl"},
      {"fr-CA", "fr"},
      {"es-419", "es"},
  };
  for (const Case& c : table) {
    EXPECT_EQ(catalogLocaleName(parseLocaleTag(c.locale)), c.expected) << c.locale;
    EXPECT_TRUE(isSupportedCatalogLanguage(parseLocaleTag(c.locale))) << c.locale;
  }
}

TEST(CatalogLookup, refusesLanguagesWithoutACatalog) {
  // Retired codes are not mapped to newer ones here, and case matters: "EN" is refused although
  // "en" has a catalog. The empty tag is refused too and does not mean English.
  for (const char* tag : {"iw", "in", "ji", "mo", "he", "xx", "", "EN"}) {
    const Locale locale = parseLocaleTag(tag);
    EXPECT_FALSE(isSupportedCatalogLanguage(locale)) << tag;
    // Only the expected exception type is caught. Any other one leaves the test body and is
    // reported by the test framework as a failure.
    try {
      (void)lookupAppLocalizations(locale);
      ADD_FAILURE() << tag << " was looked up";
    } catch (const UnsupportedLocaleError& error) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix check
      // and the rest of the message stays free.
      EXPECT_EQ(std::string(error.what())
                    .rfind("AppLocalizations.delegate failed to load unsupported locale \"", 0),
                0u)
          << error.what();
    }
  }
}

TEST(CatalogLookup, createsTheEnglishAndPseudoCatalogs) {
  EXPECT_EQ(lookupAppLocalizations(parseLocaleTag("en-US"))->localeName(), "en");
  // The underscore spelling is parsed like the hyphen one used for "en-US".
  EXPECT_EQ(lookupAppLocalizations(parseLocaleTag("en_XA"))->localeName(), "en_XA");
  EXPECT_EQ(lookupAppLocalizations(parseLocaleTag("en_XA"))->commonNext(), "⟦Ñëẋţ ––⟧");
  // Each lookup makes a new catalog.
  EXPECT_NE(lookupAppLocalizations(parseLocaleTag("en")), lookupAppLocalizations(parseLocaleTag("en")));
}

TEST(CatalogLookup, servesALanguageWithoutItsCatalogYetInEnglish) {
  for (const char* tag : {"ar", "zh-Hans", "pt-BR", "ko"}) {
    const auto catalog = lookupAppLocalizations(parseLocaleTag(tag));
    ASSERT_TRUE(catalog) << tag;
    // Once a language has its own catalog, the English expectations no longer apply to it, so its
    // row then checks only that the lookup gives something.
    if (createGeneratedCatalog(*catalogLocaleName(parseLocaleTag(tag)))) continue;  // written since
    EXPECT_EQ(catalog->localeName(), "en") << tag;
    EXPECT_EQ(catalog->commonNext(), "Next") << tag;
  }
}

// Unlike the lookup above, which throws for "he", this path has to answer for any default, so
// unset, unsupported and malformed values all end in English.
TEST(CurrentCatalog, followsTheDefaultFormattingLocale) {
  DefaultLocaleGuard guard;
  struct Case {
    const char* defaultLocale;
    const char* expected;
  } table[] = {
      {"", "en"},      {"en_US", "en"}, {"en-XA", "en"},  // the selectable list has no pseudo-locale
      {"he-IL", "en"}, {"-", "en"},     {"_x_y_z", "en"},
  };
  for (const Case& c : table) {
    setDefaultFormattingLocale(c.defaultLocale);
    EXPECT_EQ(currentAppLocalizations()->localeName(), c.expected) << c.defaultLocale;
  }
}

}  // namespace
}  // namespace velmora::i18n
