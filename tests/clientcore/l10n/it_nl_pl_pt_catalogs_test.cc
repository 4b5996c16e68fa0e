// The Italian, Dutch, Polish, Portuguese and Brazilian Portuguese catalogs: their plural choices (Polish few
// and many, the Italian and Portuguese millions, Portuguese 0), their number symbols, and the locales that
// reach them. The catalogs are created by locale name, so each case runs once its catalog is written and is
// skipped, naming the catalog, before.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "tests/clientcore/l10n/catalog_cases.h"

namespace velmora {
namespace {

// Checks the wording that five generated catalogs give for chosen counts, names and numbers. Each
// language test hands expectTexts a catalog name and rows of a label, a call on the catalog and
// the exact UTF-8 text expected, so plural choice, grouping and wording are checked together. The
// later tests create catalogs themselves through createGeneratedCatalog, where a null result means
// the catalog is not there yet. They compare the Brazilian catalog with the Portuguese one it
// builds on, then go through all five by name and by locale lookup.
const std::string kNbsp = "\u00a0";

using testing::expectTexts;

// Polish takes one for 1 alone, few when the last digit is 2 to 4 unless the last two digits are
// 12 to 14, and many for the other whole numbers. So 22 is few, but 12 is many; 112 ends in 12 and
// is many, while 122 ends in 22 and is few. 21 is many as well, not one, which a rule looking only
// at the last digit would get wrong.
TEST(PolishCatalog, countsTakeOneFewAndMany) {
  // The analysis row passes two counts, and each picks its own form: 2 takes few (zadania) and 5
  // takes many (wydarzeń). In the exact credits row the number only chooses the form, and the
  // string beside it is the text shown. The tray text carries the app's name in an inflected form,
  // so it differs from the plain name.
  expectTexts(
      "pl",
      {
          {"attempts 0", [](auto& l) { return l.jobsAttemptsCount(0); }, "0 prób"},
          {"attempts 1", [](auto& l) { return l.jobsAttemptsCount(1); }, "1 próba"},
          {"attempts 2", [](auto& l) { return l.jobsAttemptsCount(2); }, "2 próby"},
          {"attempts 5", [](auto& l) { return l.jobsAttemptsCount(5); }, "5 prób"},
          {"attempts 12", [](auto& l) { return l.jobsAttemptsCount(12); }, "12 prób"},
          {"attempts 22", [](auto& l) { return l.jobsAttemptsCount(22); }, "22 próby"},
          {"attempts 25", [](auto& l) { return l.jobsAttemptsCount(25); }, "25 prób"},
          {"attempts 112", [](auto& l) { return l.jobsAttemptsCount(112); }, "112 prób"},
          {"attempts 122", [](auto& l) { return l.jobsAttemptsCount(122); }, "122 próby"},
          {"credits per minute 21", [](auto& l) { return l.phoneKeypadviewCreditsPerMinute(21); },
           "21 kredytów za minutę"},
          {"yearly 1", [](auto& l) { return l.recurrencePickerFreqYearly(1); }, "Co rok"},
          {"yearly 22", [](auto& l) { return l.recurrencePickerFreqYearly(22); }, "Co 22 lata"},
          // A zero form wins at 0; a message without a many form shows other for 5.
          {"backup codes 0", [](auto& l) { return l.mfaSettingsBackupCodesRemaining(0); }, "Brak kodów"},
          {"backup codes 5", [](auto& l) { return l.mfaSettingsBackupCodesRemaining(5); }, "Zostało 5"},
          {"backup codes 22", [](auto& l) { return l.mfaSettingsBackupCodesRemaining(22); }, "Zostały 22"},
          // Only one and other: few and many counts alike take other.
          {"overdue 2", [](auto& l) { return l.actionItemDueDaysAgo(2); }, "2 dni po terminie"},
          {"overdue 5", [](auto& l) { return l.actionItemDueDaysAgo(5); }, "5 dni po terminie"},
          {"analysis 2, 5", [](auto& l) { return l.notificationCallAnalysisBody(2, 5); },
           "2 zadania do wykonania, 5 wydarzeń"},
          {"credits exact 3", [](auto& l) { return l.commonCreditsExact(3, "3"); }, "3 kredyty"},
          {"tray quit", [](auto& l) { return l.trayMenuQuit(); }, "Zakończ Velmorę"},
      });
}

// Polish locale data ask for two digits before the first separator, so a formatter left at its
// defaults prints 1000 without one; these rows require the space from four digits on. The
// separator is U+00A0, and an ordinary space in the expected text would fail though it looks the
// same. Grouping does not affect the plural form: 1002 ends in 02 and takes few, 1000 and 1234567
// take many.
TEST(PolishCatalog, groupsCountsWithNoBreakSpacesFromFourDigits) {
  expectTexts("pl", {
                        {"filters 1", [](auto& l) { return l.bottomBarFiltersOn(1); }, "1 aktywny filtr"},
                        {"filters 2", [](auto& l) { return l.bottomBarFiltersOn(2); }, "2 aktywne filtry"},
                        {"filters 5", [](auto& l) { return l.bottomBarFiltersOn(5); }, "5 aktywnych filtrów"},
                        {"filters 1000", [](auto& l) { return l.bottomBarFiltersOn(1000); },
                         "1" + kNbsp + "000 aktywnych filtrów"},
                        {"filters 1002", [](auto& l) { return l.bottomBarFiltersOn(1002); },
                         "1" + kNbsp + "002 aktywne filtry"},
                        {"filters 1234567", [](auto& l) { return l.bottomBarFiltersOn(1234567); },
                         "1" + kNbsp + "234" + kNbsp + "567 aktywnych filtrów"},
                        // A count the catalog writes plainly stays ungrouped.
                        {"monthly credits", [](auto& l) { return l.profileBundleMonthlyCredits(1000); },
                         "1000 kredytów miesięcznie"},
                    });
}

// CLDR puts a round million in a many category of its own for Italian, and the expected text for
// 1000000 is the same plural wording as for other counts. Zero depends on the message: the tools
// text has wording of its own for 0, while the overdue text shows 0 with the plural giorni.
TEST(ItalianCatalog, millionsAndZeroTakeOther) {
  // Whether a number is grouped belongs to the message, not the locale: 1000 reads 1.000 in the
  // filters text but 1000 in the monthly credits text. The cadence title accepts both a bare value
  // and one qualified with BillingCadence, so both spellings have to select a real wording.
  expectTexts(
      "it",
      {
          {"tools 0", [](auto& l) { return l.mcpServerToolCount(0); }, "Nessuno strumento trovato"},
          {"tools 1", [](auto& l) { return l.mcpServerToolCount(1); }, "1 strumento"},
          {"tools 1000000", [](auto& l) { return l.mcpServerToolCount(1000000); }, "1000000 strumenti"},
          {"overdue 0", [](auto& l) { return l.actionItemDueDaysAgo(0); }, "In ritardo di 0 giorni"},
          {"overdue 22", [](auto& l) { return l.actionItemDueDaysAgo(22); }, "In ritardo di 22 giorni"},
          {"tools allowed 1 of 5", [](auto& l) { return l.inboundAgentMcpToolsAllowedCount(1, 5); },
           "Strumenti consentiti: 1 su 5"},
          {"filters 1000", [](auto& l) { return l.bottomBarFiltersOn(1000); }, "1.000 filtri attivi"},
          {"credits left", [](auto& l) { return l.profileCreditsRemaining(1000, 1234567); },
           "1.000 di 1.234.567 crediti mensili rimasti"},
          {"monthly credits", [](auto& l) { return l.profileBundleMonthlyCredits(1000); },
           "1000 crediti al mese"},
          {"cadence, qualified", [](auto& l) { return l.planChangeCadenceTitle("BillingCadence.yearly"); },
           "Passare alla fatturazione annuale?"},
          {"cadence, monthly", [](auto& l) { return l.planChangeCadenceTitle("monthly"); },
           "Passare alla fatturazione mensile?"},
      });
}

// Dutch has just one and other, so 0 is plural: 0 dagen against 1 dag. The consent row passes the
// version first and the date second, but the sentence shows the date first; swapping the arguments
// at a call would still compile, as both are strings.
TEST(DutchCatalog, onlyOneIsSingular) {
  expectTexts(
      "nl", {
                {"overdue 0", [](auto& l) { return l.actionItemDueDaysAgo(0); }, "0 dagen te laat"},
                {"overdue 1", [](auto& l) { return l.actionItemDueDaysAgo(1); }, "1 dag te laat"},
                {"slots 3", [](auto& l) { return l.selectNumberConfirmSlots(3); },
                 "Dit gebruikt 1 van je 3 vrije nummerplaatsen."},
                {"filters 1000", [](auto& l) { return l.bottomBarFiltersOn(1000); }, "1.000 filters actief"},
                {"consent detail", [](auto& l) { return l.manageConsentsAcceptedDetail("2", "1 mei 2025"); },
                 "Geaccepteerd op 1 mei 2025 · Versie 2"},
            });
}

// Portuguese rules place 0 in the one category together with 1, which is why weekly 0 reads
// Semanalmente. A message that prints its number cannot rely on that form at 0: the overdue text
// must read 0 dias, not 0 dia. A round million is many by the CLDR rules, and here it has the
// plural wording.
TEST(PortugueseCatalog, zeroIsOneAndMillionsTakeOther) {
  expectTexts(
      "pt",
      {
          {"overdue 0", [](auto& l) { return l.actionItemDueDaysAgo(0); }, "0 dias em atraso"},
          {"overdue 1", [](auto& l) { return l.actionItemDueDaysAgo(1); }, "1 dia em atraso"},
          {"overdue 1000000", [](auto& l) { return l.actionItemDueDaysAgo(1000000); },
           "1000000 dias em atraso"},
          // A one form without a number is the singular wording for 0 as well.
          {"weekly 0", [](auto& l) { return l.recurrencePickerFreqWeekly(0); }, "Semanalmente"},
          {"weekly 2", [](auto& l) { return l.recurrencePickerFreqWeekly(2); }, "A cada 2 semanas"},
          {"tools 0", [](auto& l) { return l.mcpServerToolCount(0); }, "Nenhuma ferramenta encontrada"},
          {"credits left", [](auto& l) { return l.profileCreditsRemaining(1234567, 2000); },
           "Restam 1.234.567 de 2.000 créditos mensais"},
          {"credits exact", [](auto& l) { return l.commonCreditsExact(1000, "1.000"); }, "1.000 créditos"},
          {"monthly credits", [](auto& l) { return l.profileBundleMonthlyCredits(1500); },
           "1500 créditos por mês"},
          {"cadence", [](auto& l) { return l.planChangeCadenceTitle("BillingCadence.yearly"); },
           "Mudar para faturação anual?"},
          {"you", [](auto& l) { return l.navigationYou(); }, "Tu"},
      });
}

// Rows with Brazilian wording of their own stand beside rows that come from the Portuguese
// catalog, so a text lost from either side shows up. Zero differs by message here too: the delete
// text gives the singular item for 0, while the message count gives 0 mensagens.
TEST(BrazilianPortugueseCatalog, overridesSomeTextsAndInheritsTheRest) {
  expectTexts(
      "pt_BR",
      {
          {"messages 0", [](auto& l) { return l.commonMessageCount(0); }, "0 mensagens"},
          {"messages 1", [](auto& l) { return l.commonMessageCount(1); }, "1 mensagem"},
          {"messages 1000000", [](auto& l) { return l.commonMessageCount(1000000); }, "1000000 mensagens"},
          {"delete 0", [](auto& l) { return l.actionsBulkDeleteConfirm(0); }, "Excluir item"},
          {"too long 1000", [](auto& l) { return l.aiTextTooLong(1000); },
           "É longo demais para enviar. Reduza para até 1.000 caracteres."},
          {"instructions 4000", [](auto& l) { return l.integrationToolsInstructionsTooLong(4000); },
           "Suas instruções podem ter no máximo 4000 caracteres no total. Encurte algumas."},
          {"turn on", [](auto& l) { return l.integrationToolsTurnOn(); }, "Ativar"},
          // Members it does not override are the Portuguese ones.
          {"cancel", [](auto& l) { return l.commonCancel(); }, "Cancelar"},
          {"voicemail title", [](auto& l) { return l.notificationNewVoicemailTitle(); },
           "Novo correio de voz"},
          {"status pair", [](auto& l) { return l.profileNumbersStatusPair("a", "b"); }, "a · b"},
      });
  // A skip or fatal failure raised inside expectTexts would end only that function, not this body,
  // so both pointers are checked again before use.
  const std::unique_ptr<AppLocalizations> pt = createGeneratedCatalog("pt");
  const std::unique_ptr<AppLocalizations> br = createGeneratedCatalog("pt_BR");
  if (!pt || !br) return;
  // The Brazilian catalog says Ativar for the same member. Checking the Portuguese text too shows
  // that the override leaves the base catalog's wording alone.
  EXPECT_EQ(pt->integrationToolsTurnOn(), "Ligar");
  // An inherited message runs with the Brazilian locale name and gives the Portuguese text.
  for (const std::int64_t n : {0, 1, 2, 1000000}) {
    // The counts cover the categories of both locales: 0 and 1 are one, 2 is other and 1000000 is
    // many. The number is streamed so that a failure tells which count differed.
    EXPECT_EQ(br->bottomBarFiltersOn(n), pt->bottomBarFiltersOn(n)) << n;
  }
}

// Every caller passes 1 to the duplicate count, which takes the one form in all five.
TEST(FiveCatalogs, countOneDuplicateInTheOneForm) {
  struct Expected {
    const char* catalog;
    const char* text;
  } table[] = {
      {"it", "1 duplicato ignorato"}, {"nl", "1 dubbel nummer overgeslagen"}, {"pl", "Pominięto 1 duplikat"},
      {"pt", "1 duplicado ignorado"}, {"pt_BR", "1 duplicado ignorado"},
  };
  // Counts the catalogs that were really compared. Missing ones are passed over, and without this
  // count a run that found none would be reported as passed instead of skipped.
  int checked = 0;
  for (const Expected& c : table) {
    const std::unique_ptr<AppLocalizations> catalog = createGeneratedCatalog(c.catalog);
    if (!catalog) continue;
    ++checked;
    EXPECT_EQ(catalog->jobsBulkImportDuplicateCount(1), c.text) << c.catalog;
  }
  if (checked == 0) GTEST_SKIP() << "none of the catalogs it, nl, pl, pt, pt_BR is written yet";
}

// Locales are written with a hyphen or an underscore, while catalog names use the underscore. A
// region without a catalog of its own falls back to its language: it-CH reaches it, and pt-AO
// reaches pt. Only Brazil leaves the pt catalog, in both spellings.
TEST(FiveCatalogLookup, theirLocalesReachThem) {
  struct Lookup {
    const char* locale;
    const char* catalog;
  } table[] = {
      {"it", "it"},    {"it-CH", "it"}, {"nl-BE", "nl"},    {"pl-PL", "pl"},    {"pt", "pt"},
      {"pt-PT", "pt"}, {"pt-AO", "pt"}, {"pt-BR", "pt_BR"}, {"pt_BR", "pt_BR"},
  };
  int checked = 0;
  for (const Lookup& c : table) {
    // The catalog is created just to learn whether it exists and is dropped at once. Without this
    // check a missing catalog would fail the row, since the lookup could not return one of that
    // name.
    if (!createGeneratedCatalog(c.catalog)) continue;
    ++checked;
    // The catalog's own localeName tells which one the lookup picked, so the row does not depend
    // on any wording.
    EXPECT_EQ(i18n::lookupAppLocalizations(i18n::parseLocaleTag(c.locale))->localeName(), c.catalog)
        << c.locale;
  }
  if (checked == 0) GTEST_SKIP() << "none of the catalogs it, nl, pl, pt, pt_BR is written yet";
}

}  // namespace
}  // namespace velmora
