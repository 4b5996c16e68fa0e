// The en-XA catalog: every text and join-only message is the English one with its letters mapped, wrapped
// in "⟦" … "⟧" with a run of en dashes that grows with the English length; parameter values, e-mail
// addresses and plural or select messages stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "clientcore/l10n/generated/app_localizations_en.h"
#include "clientcore/l10n/generated/app_localizations_en_xa.h"

namespace velmora {
namespace {

// Compares the pseudo-locale catalog with the English one, partly against fixed texts and partly
// against a second implementation of the mapping. pseudoOf maps a whole English text and takes its
// closing run from dashes, and the loop over the plain texts applies it by index to both catalogs.
// Messages with parameters are checked against literals instead, because their values stay
// unmapped and do not set the dash count. The fixture holds one instance of each catalog.
std::string dashes(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\u2013";
  return out;
}

// The pseudo-locale form of an English text without e-mail addresses, written independently of the
// generator: each ASCII letter replaced, the wrapper, and ceil(3n/10) dashes (2 to 12) for n characters.
std::string pseudoOf(const std::string& english) {
  // Indexed by distance from a, so the 26 entries must stay in alphabetical order. They are
  // strings because each replacement takes more than one byte in UTF-8.
  static const char* const kLower[] = {"ä", "ƀ", "ç", "ð", "ë", "ƒ", "ġ", "ĥ", "ï", "ĵ", "ķ", "ļ", "ṁ",
                                       "ñ", "ö", "þ", "ǫ", "ŕ", "š", "ţ", "ü", "ṽ", "ŵ", "ẋ", "ÿ", "ž"};
  static const char* const kUpper[] = {"Ä", "Ɓ", "Ç", "Ð", "Ë", "Ƒ", "Ġ", "Ĥ", "Ï", "Ĵ", "Ķ", "Ļ", "Ṁ",
                                       "Ñ", "Ö", "Þ", "Ǫ", "Ŕ", "Š", "Ţ", "Ü", "Ṽ", "Ŵ", "Ẋ", "Ÿ", "Ž"};
  std::string out = "\u27e6";
  int characters = 0;
  for (char c : english) {
    // Counts characters rather than bytes: UTF-8 continuation bytes have the top bits 10 and are
    // skipped, so the three bytes of an ellipsis count once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    if (c >= 'a' && c <= 'z') {
      out += kLower[c - 'a'];
    } else if (c >= 'A' && c <= 'Z') {
      out += kUpper[c - 'A'];
    } else {
      // Bytes of non-ASCII characters pass through one by one and so come out whole.
      out += c;
    }
  }
  // Adding 9 before the division rounds up: 6 characters give 27 / 10 = 2 and 7 give 30 / 10 = 3.
  // Two characters give 1, raised to 2, and the upper bound is reached at 37.
  const int count = std::clamp((3 * characters + 9) / 10, 2, 12);
  return out + " " + dashes(count) + "\u27e7";
}

class PseudoCatalog : public ::testing::Test {
 protected:
  AppLocalizationsEn en;
  AppLocalizationsEnXa xa;
};

TEST_F(PseudoCatalog, carriesItsLocaleName) { EXPECT_EQ(xa.localeName(), "en_XA"); }

TEST_F(PseudoCatalog, rewritesTheExamplesOfTheMessageTables) {
  // The expected texts are written out, so an error shared by pseudoOf and the catalog would still
  // show here.
  EXPECT_EQ(xa.commonNext(), "⟦Ñëẋţ ––⟧");
  EXPECT_EQ(xa.commonStarting(), "⟦Šţäŕţïñġ… –––⟧");
  EXPECT_EQ(xa.activityContactsLoadFailed(), "⟦Çöüļðñ’ţ ļöäð çöñţäçţš. –––––––⟧");
  EXPECT_EQ(xa.authPasswordRuleSpecialChar(), "⟦Ä šÿṁƀöļ, ļïķë # öŕ @ –––––––⟧");
  EXPECT_EQ(xa.commonTimezoneHint(), "⟦Äṁëŕïçä/Ļöš_Äñġëļëš ––––––⟧");
  EXPECT_EQ(xa.blockedNumbersPhoneHint(), "⟦+1 555 123 4567 –––––⟧");  // no letters, still wrapped
}

TEST_F(PseudoCatalog, dashRunFollowsTheEnglishLengthWithinItsBounds) {
  struct Case {
    const std::string& english;
    const std::string& pseudo;
    int expected;
  } table[] = {
      {en.settingsStatusEnabled(), xa.settingsStatusEnabled(), 2},          // "On", 2 characters
      {en.commonCancel(), xa.commonCancel(), 2},                            // 6 characters
      {en.commonConnect(), xa.commonConnect(), 3},                          // 7
      {en.commonDiscardChangesTitle(), xa.commonDiscardChangesTitle(), 5},  // 16
      {en.settingsRecordingsettingsscreenNoteRecordingCallsMayBeSubje(),
       xa.settingsRecordingsettingsscreenNoteRecordingCallsMayBeSubje(), 12},  // far over 37
  };
  for (const Case& c : table) {
    // The tail is measured in bytes: one for the space, three for each en dash and three for the
    // bracket, so 2 dashes make 10 bytes. As the tail must begin with the space, a longer run
    // fails as well as a shorter one.
    EXPECT_EQ(c.pseudo.substr(c.pseudo.size() - 3 * c.expected - 4), " " + dashes(c.expected) + "⟧")
        << c.english;
  }
}

TEST_F(PseudoCatalog, everyPlainTextIsItsEnglishTextMappedAndWrapped) {
  for (std::size_t i = 0; i < AppLocalizations::kPlainTextCount; ++i) {
    const std::string& english = en.plainText(i);
    const std::size_t at = english.find('@');
    // Only an @ directly followed by a letter or digit marks an address. A text that ends in @,
    // such as the symbol hint of the password rules, is still compared.
    if (at != std::string::npos && at + 1 < english.size() &&
        std::isalnum(static_cast<unsigned char>(english[at + 1]))) {
      continue;  // an e-mail address: below
    }
    EXPECT_EQ(xa.plainText(i), pseudoOf(english)) << AppLocalizations::plainTextKey(i);
  }
}

TEST_F(PseudoCatalog, keepsAnEmailAddressUnmapped) {
  EXPECT_EQ(xa.profileEditprofilesheetEnterYourEmail(), "⟦name@example.com –––––⟧");
}

TEST_F(PseudoCatalog, insertsParameterValuesUnmapped) {
  EXPECT_EQ(xa.passkeysScreenCreated("Mar 5"), "⟦Äððëð Mar 5 ––––⟧");
  // The inserted number does not lengthen the run: the finished English text has 15 characters,
  // which would give 5 dashes in pseudoOf, but 4 are expected.
  EXPECT_EQ(xa.recipientUseNumber("+1 555 0100"), "⟦Üšë +1 555 0100 ––––⟧");
  EXPECT_EQ(xa.commonDurationSeconds(42), "⟦42 šëç ––––⟧");
  EXPECT_EQ(xa.coreErrorUtilsErrorWithPrefix("Save", "Network down"), "⟦Save. Network down ––––––⟧");
  EXPECT_EQ(xa.billingCardExpires("04", "27"), "⟦Ëẋþïŕëš 04/27 –––––––⟧");
  EXPECT_EQ(xa.profileScreenPhoneDialCodePrefix("+49"), "⟦+49 –––⟧");
  EXPECT_EQ(xa.searchBarWidgetActiveFilterCount(3), "⟦3 –––⟧");
  EXPECT_EQ(xa.planChangeFeaturesOn("Jun 1"), "⟦Þļäñ ƒëäţüŕëš çĥäñġë öñ Jun 1. ––––––––––⟧");
  EXPECT_EQ(xa.planChangeContinuingRenewWarning("Pro"),
            "⟦Ţüŕñ öƒƒ ŕëñëŵäļ öƒ Pro šö ÿöü äŕëñ’ţ çĥäŕġëð ţŵïçë. ––––––––––––⟧");
  EXPECT_EQ(xa.settingsAccountLanguageUseButton("Français"), "⟦Üšë Français –––––⟧");
  EXPECT_EQ(xa.settingsHelpNoMailApp("help@example.com"),
            "⟦Ñö ëṁäïļ äþþ ïš šëţ üþ. Ëṁäïļ üš äţ help@example.com. ––––––––––––⟧");
  // An empty value leaves the literal pieces joined, and the wrapper stays.
  EXPECT_EQ(xa.commonClearLabel(""), "⟦Çļëäŕ  ––––⟧");
}

TEST_F(PseudoCatalog, keepsTheStoredExceptionOfTheOptionalLabel) {
  // The label stays as passed and only the word in parentheses is mapped. The run is 4 dashes,
  // where pseudoOf would give 6 for the 18 characters of "Company (optional)".
  EXPECT_EQ(xa.jobsVariableOptionalLabel("Company"), "⟦Company (öþţïöñäļ) ––––⟧");
}

TEST_F(PseudoCatalog, formatsDecimalNumbersForItsOwnLocaleName) {
  EXPECT_EQ(xa.aiTextTooLong(4000),
            "⟦Ţĥïš ïš ţöö ļöñġ ţö šëñð. Šĥöŕţëñ ïţ ţö 4,000 çĥäŕäçţëŕš öŕ ƒëŵëŕ. ––––––––––––⟧");
}

TEST_F(PseudoCatalog, showsPluralAndSelectMessagesInEnglish) {
  EXPECT_EQ(xa.mfaSettingsBackupCodesRemaining(1), "1 left");
  EXPECT_EQ(xa.mfaSettingsBackupCodesRemaining(0), en.mfaSettingsBackupCodesRemaining(0));
  EXPECT_EQ(xa.commonMessageCount(0), "0 messages");
  // The wording stays English, yet the count is still grouped, so 1000 shows as 1,000.
  EXPECT_EQ(xa.bottomBarFiltersOn(1000), "1,000 filters on");
  EXPECT_EQ(xa.deviceLimitReachedBody(2, "2"), en.deviceLimitReachedBody(2, "2"));
  EXPECT_EQ(xa.planChangeRenewsAt("yearly", "$96"), "Renews at $96 a year until you cancel.");
}

}  // namespace
}  // namespace velmora
