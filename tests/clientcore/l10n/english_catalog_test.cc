// The English catalog: the texts and messages of the message tables, their plural and select forms and
// their parameter placement.
#include <gtest/gtest.h>

#include <string>

#include "clientcore/l10n/generated/app_localizations_en.h"

namespace velmora {
namespace {

// Each test gets a new fixture and with it a newly built catalog, so no test depends on what
// another one called.
class EnglishCatalog : public ::testing::Test {
 protected:
  AppLocalizationsEn en;
};

TEST_F(EnglishCatalog, carriesItsLocaleName) { EXPECT_EQ(en.localeName(), "en"); }

// A catalog keeps the canonical form of the name it is made with, whatever the caller wrote.
TEST(CatalogConstruction, storesTheCanonicalLocaleName) {
  // Hyphens become underscores and the region is put in capitals, while the script keeps its
  // spelling. The name does not choose the texts: this class holds English wording under any name.
  EXPECT_EQ(AppLocalizationsEn("en-gb").localeName(), "en_GB");
  EXPECT_EQ(AppLocalizationsEn("pt-br").localeName(), "pt_BR");
  EXPECT_EQ(AppLocalizationsEn("zh-Hans").localeName(), "zh_Hans");
  EXPECT_EQ(AppLocalizationsEn("en").localeName(), "en");
  // Plural rules and number formats follow the stored name.
  EXPECT_EQ(AppLocalizationsEn("pl-pl").bottomBarFiltersOn(1000), "1\u00a0000 filters on");
}

TEST_F(EnglishCatalog, plainTextsAreStoredExactly) {
  EXPECT_EQ(en.commonNext(), "Next");
  EXPECT_EQ(en.commonStarting(), "Starting…");
  EXPECT_EQ(en.authPasswordRuleSpecialChar(), "A symbol, like # or @");
  EXPECT_EQ(en.authLoginNoAccountPrompt(), "Don’t have an account? ");  // the trailing space is kept
  EXPECT_EQ(en.navigationLocationSettingsSecurity(), "Settings › Security");
  EXPECT_EQ(en.jobsBulkImportPlaceholder(), "+1 555 123 4567\n+1 555 987 6543");
  EXPECT_EQ(en.commonCountryTurkiye(), "Türkiye");
  EXPECT_EQ(en.commonCountryElSalvador(), "El Salvador");
  EXPECT_EQ(en.securityEventPasskeyAdded(), "Passkey added");
  // Straight double quotes are allowed in a text. The test below forbids only the straight single
  // one.
  EXPECT_EQ(
      en.dialogTrayHideBannerBody(),
      "Velmora stays in the menu bar / system tray so incoming calls still ring. Click the Velmora icon to "
      "reopen, or pick \"Quit Velmora\" from its menu to fully exit.");
}

TEST_F(EnglishCatalog, noTextUsesTheStraightApostrophe) {
  // The text and its key share one index, so a failure names the entry at fault. The loop covers
  // the plain texts only, and messages with parameters are checked by their own tests.
  for (std::size_t i = 0; i < AppLocalizations::kPlainTextCount; ++i) {
    EXPECT_EQ(en.plainText(i).find('\''), std::string::npos) << AppLocalizations::plainTextKey(i);
  }
}

TEST_F(EnglishCatalog, noPlainTextIsEmptyOrCarriesABrace) {
  for (std::size_t i = 0; i < AppLocalizations::kPlainTextCount; ++i) {
    const std::string& text = en.plainText(i);
    EXPECT_FALSE(text.empty()) << AppLocalizations::plainTextKey(i);
    // A brace here would mean that a placeholder was left in a text that takes no parameters, and
    // users would see it as written.
    EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << AppLocalizations::plainTextKey(i);
  }
}

// String parameters go in as given, without trimming or formatting, so the caller must pass dates
// and counts ready to show. An empty label therefore leaves the space before it: "Clear ".
TEST_F(EnglishCatalog, joinsParametersUnchanged) {
  EXPECT_EQ(en.passkeysScreenCreated("Mar 5, 2024"), "Added Mar 5, 2024");
  EXPECT_EQ(en.devicesScreenActiveCount("2", "3"), "2 of 3 in use");
  EXPECT_EQ(en.commonClearLabel(""), "Clear ");
  EXPECT_EQ(en.commonDurationMinutesSeconds(2, 5), "2 min 5 sec");
  // Messages do not clamp or take the absolute value, so a negative number reaches the text with
  // its sign.
  EXPECT_EQ(en.commonDurationSeconds(-3), "-3 sec");
  EXPECT_EQ(en.passkeysScreenRemoveConfirmBody("Laptop"),
            "You won’t be able to sign in with “Laptop” anymore.");
  EXPECT_EQ(
      en.developerConnectedAppsDisconnectConfirmBody("Zapier"),
      "Zapier loses access to your Velmora account right away. You can reconnect from Zapier at any time.");
  EXPECT_EQ(en.manageConsentsWithdrawnDetail("v3", "Jan 2, 2025"), "Withdrawn Jan 2, 2025 · Version v3");
  EXPECT_EQ(
      en.phoneSmsConfirmBody("+1 555", "+44 20", "3 credits"),
      "From +1 555 to +44 20\n\nEstimated cost: 3 credits. The final charge is confirmed after it’s sent.");
  EXPECT_EQ(en.settingsHelpNoMailApp("help@example.com"),
            "No email app is set up. Email us at help@example.com.");
  EXPECT_EQ(en.prepaidQuoteCredits("1,200"), "1,200 credits");
  EXPECT_EQ(en.searchBarWidgetActiveFilterCount(3), "3");
  EXPECT_EQ(en.jobsAggregatedYesCount(12345), "Yes 12345");  // plain digits, no grouping
  // Both integers print as plain digits, so 1250 has no comma here, while a message with a decimal
  // pattern would show "1,250".
  EXPECT_EQ(en.selectNumberScreenResultsCount(20, 1250), "Showing 20 of 1250");
  EXPECT_EQ(en.profileScreenPhoneDialCodePrefix("+49"), "+49");
  EXPECT_EQ(en.profileNumbersStatusPair("a", "b"), "a · b");
  // A parameter value is never read as a pattern.
  EXPECT_EQ(en.commonRemoveLabel("{label}"), "Remove {label}");
}

// A text for 0 exists only where the message defines one. The backup codes and tool counts have
// their own, while commonMessageCount has none, so 0 takes the English plural, "0 messages".
TEST_F(EnglishCatalog, choosesPluralForms) {
  EXPECT_EQ(en.mfaSettingsBackupCodesRemaining(0), "None left");
  EXPECT_EQ(en.mfaSettingsBackupCodesRemaining(1), "1 left");
  EXPECT_EQ(en.mfaSettingsBackupCodesRemaining(2), "2 left");
  EXPECT_EQ(en.commonMessageCount(1), "1 message");
  EXPECT_EQ(en.commonMessageCount(0), "0 messages");
  EXPECT_EQ(en.commonMessageCount(2), "2 messages");
  EXPECT_EQ(en.mcpServerToolCount(0), "No tools found");
  EXPECT_EQ(en.mcpServerToolCount(5), "5 tools");
  EXPECT_EQ(en.calendarMoreItems(1), "+1 more");  // the message has only an other form
  EXPECT_EQ(en.jobsBulkImportDuplicateCount(1), "Skipped 1 duplicate");
  // The first count alone chooses the form. At 0 the total is not shown, and at 1 the noun stays
  // plural because it belongs to the 4.
  EXPECT_EQ(en.inboundAgentMcpToolsAllowedCount(0, 4), "No tools allowed");
  EXPECT_EQ(en.inboundAgentMcpToolsAllowedCount(1, 4), "1 of 4 tools allowed");
}

TEST_F(EnglishCatalog, keepsTextAroundAPluralChoice) {
  // The integer chooses only the noun beside it, while the string is inserted further on and does
  // not affect the grammar: 1 gives "1 active device" even though the second value is "3".
  EXPECT_EQ(en.deviceLimitReachedBody(1, "3"),
            "Your plan allows 1 active device, and you have 3. Remove one to use Velmora on this device.");
  EXPECT_EQ(en.deviceLimitReachedBody(0, "1"),
            "Your plan allows 0 active devices, and you have 1. Remove one to use Velmora on this device.");
  EXPECT_EQ(en.calendarDaySemantics("Monday, March 4", 0), "Monday, March 4, nothing scheduled");
  EXPECT_EQ(en.calendarDaySemantics("Monday, March 4", 3), "Monday, March 4, 3 items");
  // Two independent choices stand in one message. The rows (1, 0) and (2, 1) cross singular and
  // plural, so using one count for both nouns would fail.
  EXPECT_EQ(en.notificationCallAnalysisBody(1, 0), "1 action item, 0 events");
  EXPECT_EQ(en.notificationCallAnalysisBody(2, 1), "2 action items, 1 event");
  EXPECT_EQ(en.profileAddMoreNumbers(2), "You can add 2 more numbers.");
  EXPECT_EQ(en.authDeviceChallengePlanLimit(1),
            "Your plan allows 1 active device. After you verify, remove a device to use Velmora here.");
}

TEST_F(EnglishCatalog, choosesByTheCountWhileInsertingTheCallersText) {
  // The form for 1 writes its own digit and ignores the caller's text, which is why "whatever"
  // does not appear. From 1500 the count only picks the plural, and the digits shown are the
  // caller's "1,500". Callers must keep the two values in step, since the message does not compare
  // them.
  EXPECT_EQ(en.commonCreditsExact(1, "whatever"), "1 credit");
  EXPECT_EQ(en.commonCreditsExact(1500, "1,500"), "1,500 credits");
  EXPECT_EQ(en.planChangeCreditsTopUp(2500, "2,500", "Pro"), "+2,500 Pro credits for the rest of this cycle");
  EXPECT_EQ(en.recurrenceSummaryEndsAfter(3, "Weekly"), "Weekly, 3 times");
  // An interval of 1 is not printed at all, while 2 gives "Every 2 months". The day of the month
  // is a second number that takes no part in the choice.
  EXPECT_EQ(en.recurrenceSummaryMonthlyOnDay(1, 15), "Monthly on day 15");
  EXPECT_EQ(en.recurrenceSummaryMonthlyOnDay(2, 15), "Every 2 months on day 15");
}

// These messages receive a bare integer and do the grouping themselves, so callers must not format
// it first. The separator follows the catalog's locale name, here the English comma.
TEST_F(EnglishCatalog, formatsTheNumbersTheTablesMarkAsDecimalPattern) {
  EXPECT_EQ(en.bottomBarFiltersOn(1), "1 filter on");
  EXPECT_EQ(en.bottomBarFiltersOn(1000), "1,000 filters on");
  EXPECT_EQ(en.dialogPurchasedCreditsBody(0),
            "Your 0 purchased credits will be permanently lost. This can’t be undone.");
  EXPECT_EQ(en.jobsMinimumRecipients(1000), "Add at least 1,000 recipients for this template.");
  EXPECT_EQ(en.planChangeRestoreRestored(1234), "1,234 purchases restored");
  // Both numbers are grouped, not just the first.
  EXPECT_EQ(en.profileCreditsRemaining(1500, 2000), "1,500 of 2,000 monthly credits left");
  EXPECT_EQ(en.profileBundleMonthlyCredits(12000), "12,000 credits a month");
  EXPECT_EQ(en.aiTextTooLong(4000), "This is too long to send. Shorten it to 4,000 characters or fewer.");
  EXPECT_EQ(
      en.workflowActivationQuote(1200),
      "Keep at least 1,200 credits available to answer calls with this configuration. Each call is billed "
      "separately.");
  // and the ones it marks plain stay plain.
  EXPECT_EQ(en.integrationToolsInstructionsTooLong(4000),
            "Your instructions can total at most 4000 characters. Shorten some of them.");
  // At 1000 a grouped number would show a comma, so this value is large enough to tell the plain
  // form apart.
  EXPECT_EQ(en.developerAppSessions(1000), "1000 active sessions");
}

// A value that matches no case is tried again by the part after its full stop, so
// "BillingCadence.yearly" is read as "yearly". This lets callers pass the qualified name of an
// enum value.
TEST_F(EnglishCatalog, choosesSelectCasesWithTheFullStopFallback) {
  EXPECT_EQ(en.planChangeRenewsAt("yearly", "$96"), "Renews at $96 a year until you cancel.");
  EXPECT_EQ(en.planChangeRenewsAt("BillingCadence.yearly", "$96"), "Renews at $96 a year until you cancel.");
  EXPECT_EQ(en.planChangeRenewsAt("monthly", "$8"), "Renews at $8 a month until you cancel.");
  // An empty value has nothing to match and gets the message's default wording, which is the
  // monthly one. An unknown cadence would therefore be shown as monthly without any error.
  EXPECT_EQ(en.planChangeRenewsAt("", "$8"), "Renews at $8 a month until you cancel.");
  EXPECT_EQ(en.actionItemTileDeleteItem("action"), "Delete action item?");
  EXPECT_EQ(en.actionItemTileDeleteItem("ItemKind.action"), "Delete action item?");
  EXPECT_EQ(en.actionItemTileDeleteItem("event"), "Delete event?");
  EXPECT_EQ(en.planChangeCadenceSwitchingOn("yearly", "Jun 1"), "Switching to yearly billing on Jun 1.");
}

}  // namespace
}  // namespace velmora
