// The Arabic, Japanese, Korean, Turkish and Chinese catalogs through the real generated classes: Arabic's six
// plural forms and its fallbacks, Turkish one/other and its "." grouping, the exact one of the languages that
// do not count, ASCII digits everywhere, and the Simplified Chinese catalog over the Chinese one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "tests/clientcore/l10n/catalog_cases.h"

namespace velmora {
namespace {

using testing::expectTexts;

// Arabic picks the form from the last two digits: 103 leaves 3 and takes few again, while 100
// leaves 0 and takes other, because the zero form belongs to 0 itself. The rows sit on the edges,
// with 3 and 10 closing few and 11 opening many. The forms for 1 and 2 spell the number in words,
// so no digit may appear there. 11 and 100 share one noun, so a change to either form shows only
// in its own row.
TEST(ArabicCatalog, CountsTakeZeroOneTwoFewManyAndOther) {
  // The helper builds the catalog once and runs the rows in order against it. Texts are compared
  // exactly, so a changed diacritic or space fails a row. Each lambda receives a const catalog, so
  // only const messages can be called from a row.
  expectTexts(
      "ar", {
                {"messages 0", [](auto& l) { return l.commonMessageCount(0); }, "0 رسالة"},
                {"messages 1", [](auto& l) { return l.commonMessageCount(1); }, "رسالة واحدة"},
                {"messages 2", [](auto& l) { return l.commonMessageCount(2); }, "رسالتان"},
                {"messages 3", [](auto& l) { return l.commonMessageCount(3); }, "3 رسائل"},
                {"messages 10", [](auto& l) { return l.commonMessageCount(10); }, "10 رسائل"},
                {"messages 11", [](auto& l) { return l.commonMessageCount(11); }, "11 رسالة"},
                {"messages 100", [](auto& l) { return l.commonMessageCount(100); }, "100 رسالة"},
                {"messages 103", [](auto& l) { return l.commonMessageCount(103); }, "103 رسائل"},
                // No many form: 11 to 99 show other; grouped counts keep ASCII digits.
                {"filters 2", [](auto& l) { return l.bottomBarFiltersOn(2); }, "عاملا تصفية مفعّلان"},
                {"filters 11", [](auto& l) { return l.bottomBarFiltersOn(11); }, "11 عامل تصفية مفعّل"},
                {"filters 1000", [](auto& l) { return l.bottomBarFiltersOn(1000); }, "1,000 عامل تصفية مفعّل"},
            });
}

// The interval pickers: the dual for 2, the plural for 3 to 10, the singular accusative for 11 to 99.
TEST(ArabicCatalog, IntervalPickersTakeTheDualAndTheAccusative) {
  // Here the form for 1 keeps its digit, unlike the message count above, which writes the one out:
  // each message words its own forms. The dual row is repeated for each of the four units because
  // the noun changes in each, and the rows for 11, 12, 20 and 30 check the accusative ending.
  expectTexts("ar",
              {
                  {"days 1", [](auto& l) { return l.recurrencePickerIntervalDays(1); }, "1 يوم"},
                  {"days 2", [](auto& l) { return l.recurrencePickerIntervalDays(2); }, "يومان"},
                  {"days 3", [](auto& l) { return l.recurrencePickerIntervalDays(3); }, "3 أيام"},
                  {"days 11", [](auto& l) { return l.recurrencePickerIntervalDays(11); }, "11 يومًا"},
                  {"days 30", [](auto& l) { return l.recurrencePickerIntervalDays(30); }, "30 يومًا"},
                  {"weeks 2", [](auto& l) { return l.recurrencePickerIntervalWeeks(2); }, "أسبوعان"},
                  {"weeks 12", [](auto& l) { return l.recurrencePickerIntervalWeeks(12); }, "12 أسبوعًا"},
                  {"months 2", [](auto& l) { return l.recurrencePickerIntervalMonths(2); }, "شهران"},
                  {"months 11", [](auto& l) { return l.recurrencePickerIntervalMonths(11); }, "11 شهرًا"},
                  {"years 2", [](auto& l) { return l.recurrencePickerIntervalYears(2); }, "سنتان"},
                  {"years 5", [](auto& l) { return l.recurrencePickerIntervalYears(5); }, "5 سنوات"},
                  {"years 20", [](auto& l) { return l.recurrencePickerIntervalYears(20); }, "20 سنةً"},
              });
}

// The plan names are written in Latin script, as the catalogs' own messages write them.
TEST(JapaneseKoreanChineseCatalogs, PlanNamesStayInLatinScript) {
  for (const char* locale : {"ja", "ko"}) {
    // The comparisons fail inside the shared helper, so the trace is what ties a failure to this
    // loop and its locale.
    SCOPED_TRACE(locale);
    expectTexts(locale, {{"plus", [](auto& l) { return l.profileBundleNamePlus(); }, "Plus"},
                         {"pro", [](auto& l) { return l.profileBundleNamePro(); }, "Pro"},
                         {"pro max", [](auto& l) { return l.profileBundleNameProMax(); }, "Pro Max"},
                         {"ultra", [](auto& l) { return l.profileBundleNameUltra(); }, "Ultra"}});
  }
}

// Turkish keeps the noun singular after a number, so 0, 1 and 21 all read "mesaj" and only the
// digits differ. 21 guards against a rule that looks at the last digit. 1234567 is long enough to
// need two separators, giving "1.234.567". The quit text carries the curly apostrophe before the
// suffix, and a straight one would fail.
TEST(TurkishCatalog, OneAndOtherWithDotGrouping) {
  expectTexts("tr", {
                        {"messages 1", [](auto& l) { return l.commonMessageCount(1); }, "1 mesaj"},
                        {"messages 0", [](auto& l) { return l.commonMessageCount(0); }, "0 mesaj"},
                        {"messages 21", [](auto& l) { return l.commonMessageCount(21); }, "21 mesaj"},
                        {"filters 1234567", [](auto& l) { return l.bottomBarFiltersOn(1234567); },
                         "1.234.567 filtre açık"},
                        {"tray quit", [](auto& l) { return l.trayMenuQuit(); }, "Velmora’dan çık"},
                    });
}

// The plural rules of these languages put every number in other, so a separate text for 1 can be
// reached only by comparing the count itself with 1. 21 and 11 end in 1 and must still print in
// full: a one form with a fixed digit taken for 21 would read as one attempt.
TEST(JapaneseKoreanChineseCatalogs, AOneFormIsOnlyForExactlyOne) {
  expectTexts("ja", {{"attempts 1", [](auto& l) { return l.jobsAttemptsCount(1); }, "1回の試行"},
                     {"attempts 21", [](auto& l) { return l.jobsAttemptsCount(21); }, "21回の試行"},
                     {"messages 1", [](auto& l) { return l.commonMessageCount(1); }, "1件のメッセージ"}});
  // The grouped number stands in the middle of the Korean text with its counter attached, so this
  // row checks both the ASCII comma and the missing space after the digits.
  expectTexts("ko",
              {{"attempts 1", [](auto& l) { return l.jobsAttemptsCount(1); }, "1회 시도"},
               {"attempts 2", [](auto& l) { return l.jobsAttemptsCount(2); }, "2회 시도"},
               {"filters 1000", [](auto& l) { return l.bottomBarFiltersOn(1000); }, "필터 1,000개 사용 중"}});
  expectTexts("zh", {{"attempts 1", [](auto& l) { return l.jobsAttemptsCount(1); }, "1 次尝试"},
                     {"attempts 11", [](auto& l) { return l.jobsAttemptsCount(11); }, "11 次尝试"}});
}

TEST(SimplifiedChineseCatalog, RewordsItsOwnMessagesAndTakesTheRestFromChinese) {
  const std::unique_ptr<AppLocalizations> zh = createGeneratedCatalog("zh");
  const std::unique_ptr<AppLocalizations> hans = createGeneratedCatalog("zh_Hans");
  // Both pointers are dereferenced below, so a missing catalog has to end the test here.
  ASSERT_NE(zh, nullptr);
  ASSERT_NE(hans, nullptr);
  // The catalog must answer with its own name, otherwise the comparisons below could pass with two
  // plain Chinese catalogs.
  EXPECT_EQ(hans->localeName(), "zh_Hans");
  // The two catalogs word this text differently, so the pair shows that the Simplified one really
  // replaces a message.
  EXPECT_EQ(zh->aboutOpenSourceLicenses(), "开源许可");
  EXPECT_EQ(hans->aboutOpenSourceLicenses(), "开源许可证");
  // An inherited text is compared with the Chinese catalog and not with a literal, so rewording it
  // there needs no change here. Giving the Simplified catalog its own different wording would fail
  // this line.
  EXPECT_EQ(hans->trayMenuQuit(), zh->trayMenuQuit());
  // Plurals and grouping as Chinese does.
  EXPECT_EQ(hans->jobsAttemptsCount(1), zh->jobsAttemptsCount(1));
  // 12345 is large enough to be grouped, so both the number format and the plural choice have to
  // agree.
  EXPECT_EQ(hans->bottomBarFiltersOn(12345), zh->bottomBarFiltersOn(12345));
}

// The region never changes the result in these rows. Only the script Hans does, with or without a
// region after it, while Hant and a Chinese tag without a script both lead to "zh".
TEST(CatalogLookup, TheLanguageChoosesExceptForSimplifiedChinese) {
  const std::pair<const char*, const char*> cases[] = {
      {"ar-EG", "ar"},        {"ja-JP", "ja"},           {"ko", "ko"},         {"tr-TR", "tr"},
      {"zh-Hans", "zh_Hans"}, {"zh-Hans-SG", "zh_Hans"}, {"zh-Hant-TW", "zh"}, {"zh-TW", "zh"},
  };
  for (const auto& [tag, localeName] : cases) {
    // The name is checked, not just that a catalog came back: a language whose catalog is absent
    // is served in English, so such a row would give "en" and fail.
    EXPECT_EQ(i18n::lookupAppLocalizations(i18n::parseLocaleTag(tag))->localeName(), localeName) << tag;
  }
}

}  // namespace
}  // namespace velmora
