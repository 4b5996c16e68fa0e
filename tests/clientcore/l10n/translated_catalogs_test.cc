// The German, Spanish and French catalogs: the texts that are fixed for them, their own plural and number
// rules, and the locales that reach them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/l10n/generated/app_localizations_de.h"
#include "clientcore/l10n/generated/app_localizations_es.h"
#include "clientcore/l10n/generated/app_localizations_fr.h"

namespace velmora {
namespace {

class TranslatedCatalogs : public ::testing::Test {
 protected:
  AppLocalizationsDe de;
  AppLocalizationsEs es;
  AppLocalizationsFr fr;
};

TEST_F(TranslatedCatalogs, carryTheirLocaleNames) {
  EXPECT_EQ(de.localeName(), "de");
  EXPECT_EQ(es.localeName(), "es");
  EXPECT_EQ(fr.localeName(), "fr");
}

// Texts whose wording, word order or quotation marks are fixed for these languages.
TEST_F(TranslatedCatalogs, fixedTextsAreExact) {
  struct Case {
    const char* what;
    std::string actual;
    const char* expected;
  };
  const Case cases[] = {
      {"es backup codes, none", es.mfaSettingsBackupCodesRemaining(0), "No queda ninguno"},
      {"es backup codes, one", es.mfaSettingsBackupCodesRemaining(1), "Queda 1"},
      {"es backup codes, other", es.mfaSettingsBackupCodesRemaining(7), "Quedan 7"},
      {"es passkey added", es.passkeysScreenCreated("5 mar 2026"), "Añadida el 5 mar 2026"},
      {"fr passkey added", fr.passkeysScreenCreated("5 mars 2026"), "Ajoutée le 5 mars 2026"},
      {"es last sign-in", es.devicesDevicelisttileLastLogin("ayer"), "Último inicio de sesión: ayer"},
      {"de quotes", de.passkeysScreenRemoveConfirmBody("Laptop"),
       "Du kannst dich dann nicht mehr mit „Laptop“ anmelden."},
      {"es quotes", es.passkeysScreenRemoveConfirmBody("Laptop"),
       "Ya no podrás iniciar sesión con «Laptop»."},
      {"fr quotes", fr.passkeysScreenRemoveConfirmBody("Laptop"),
       "Vous ne pourrez plus vous connecter avec « Laptop »."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
  // Spanish and French join the two clauses of the device limit without a comma.
  EXPECT_NE(es.deviceLimitReachedBody(3, "4").find(" y tienes 4."), std::string::npos);
  EXPECT_NE(fr.deviceLimitReachedBody(3, "4").find(" et vous en avez 4."), std::string::npos);
}

TEST_F(TranslatedCatalogs, pluralsFollowEachLanguagesRules) {
  // German and Spanish: 1 is "one", 2 is "other".
  EXPECT_EQ(de.bottomBarFiltersOn(1), "1 Filter aktiv");
  EXPECT_EQ(de.bottomBarFiltersOn(2), "2 Filter aktiv");
  EXPECT_EQ(es.actionsSelectedCount(1), "1 seleccionado");
  EXPECT_EQ(es.actionsSelectedCount(2), "2 seleccionados");
  // French: 0 and 1 are "one" where a message has no zero form, which therefore shows the count it is given.
  EXPECT_EQ(fr.actionsSelectedCount(0), "0 sélectionné");
  EXPECT_EQ(fr.actionsSelectedCount(1), "1 sélectionné");
  EXPECT_EQ(fr.actionsSelectedCount(2), "2 sélectionnés");
  // A zero form is taken for exactly 0 in every language.
  EXPECT_EQ(fr.mfaSettingsBackupCodesRemaining(0), "Plus aucun");
}

// French puts 0 in "one": a one form that wrote a literal 1 showed "1" for a count of 0.
TEST_F(TranslatedCatalogs, frenchOneFormsShowTheCountTheyAreGiven) {
  struct Case {
    const char* what;
    std::string zero;
    std::string one;
    const char* expectedZero;
    const char* expectedOne;
  };
  const Case cases[] = {
      {"messages", fr.commonMessageCount(0), fr.commonMessageCount(1), "0 message", "1 message"},
      {"sessions", fr.developerAppSessions(0), fr.developerAppSessions(1), "0 session active",
       "1 session active"},
      {"answers", fr.jobsAggregatedAnswerCount(0), fr.jobsAggregatedAnswerCount(1), "0 réponse", "1 réponse"},
      {"keypad rate", fr.phoneKeypadviewCreditsPerMinute(0), fr.phoneKeypadviewCreditsPerMinute(1),
       "0 crédit par minute", "1 crédit par minute"},
      {"quote minimum", fr.prepaidQuoteMinimum(0), fr.prepaidQuoteMinimum(1),
       "Nécessite au moins 0 crédit disponible", "Nécessite au moins 1 crédit disponible"},
      {"SMS charged", fr.prepaidSMSCharged(0), fr.prepaidSMSCharged(1), "0 crédit facturé",
       "1 crédit facturé"},
      {"profile rate", fr.profileScreenCreditCostPerMin(0), fr.profileScreenCreditCostPerMin(1),
       "0 crédit par minute", "1 crédit par minute"},
      {"years", fr.recurrencePickerIntervalYears(0), fr.recurrencePickerIntervalYears(1), "0 an", "1 an"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.zero, c.expectedZero) << c.what;
    EXPECT_EQ(c.one, c.expectedOne) << c.what;
  }
  EXPECT_EQ(fr.phoneActivecallviewMicrophone(), "Micro");
}

TEST_F(TranslatedCatalogs, countsInTheDecimalPatternUseTheLanguagesSeparators) {
  EXPECT_NE(de.aiTextTooLong(12000).find("12.000"), std::string::npos) << de.aiTextTooLong(12000);
  EXPECT_NE(es.aiTextTooLong(12000).find("12.000"), std::string::npos) << es.aiTextTooLong(12000);
  EXPECT_NE(fr.aiTextTooLong(12000).find("12\u202f000"), std::string::npos) << fr.aiTextTooLong(12000);
  EXPECT_NE(de.aiTextTooLong(999).find("999"), std::string::npos);
}

TEST(TranslatedCatalogLookup, theirLocalesReachThem) {
  struct Case {
    const char* locale;
    const char* catalog;
    const char* next;
  } table[] = {
      {"de", "de", "Weiter"},    {"de-AT", "de", "Weiter"},    {"de-CH", "de", "Weiter"},
      {"es", "es", "Siguiente"}, {"es-MX", "es", "Siguiente"}, {"es-419", "es", "Siguiente"},
      {"fr", "fr", "Suivant"},   {"fr-CA", "fr", "Suivant"},   {"fr-BE", "fr", "Suivant"},
  };
  for (const Case& c : table) {
    const auto catalog = i18n::lookupAppLocalizations(i18n::parseLocaleTag(c.locale));
    EXPECT_EQ(catalog->localeName(), c.catalog) << c.locale;
    EXPECT_EQ(catalog->commonNext(), c.next) << c.locale;
  }
}

}  // namespace
}  // namespace velmora
