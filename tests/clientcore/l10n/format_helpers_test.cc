// Date, time, count and duration texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/i18n/formatter_cache.h"
#include "clientcore/core/i18n/message_runtime.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/l10n/generated/app_localizations_en.h"
#include "clientcore/l10n/generated/app_localizations_en_xa.h"
#include "tests/clientcore/l10n/icu_test_support.h"

namespace velmora::i18n {
namespace {

using namespace std::chrono_literals;

using test::ScopedTimeZone;
using test::utc;

FormatScope scopeOf(const char* tag, bool use24h = false, const AppLocalizations* catalog = nullptr) {
  return FormatScope{parseLocaleTag(tag), use24h, catalog};
}

class FormatHelpers : public ::testing::Test {
 protected:
  void SetUp() override { setDefaultFormattingLocale(""); }
  void TearDown() override { setDefaultFormattingLocale(""); }

  ScopedTimeZone zone{"Europe/Berlin"};
  AppLocalizationsEn en;
};

TEST_F(FormatHelpers, timerShowsMinutesAndSecondsThenHours) {
  struct Case {
    std::chrono::duration<double> d;
    const char* expected;
  } table[] = {
      {0s, "0:00"},       {7s, "0:07"},       {59s, "0:59"},  {750s, "12:30"}, {3599s, "59:59"},
      {3600s, "1:00:00"}, {3909s, "1:05:09"}, {-75s, "1:15"}, {59.9s, "0:59"}, {360000s, "100:00:00"},
  };
  for (const Case& c : table) EXPECT_EQ(formatTimer(c.d), c.expected) << c.d.count();
}

TEST_F(FormatHelpers, compactDurationUsesTheCatalogsDurationMessages) {
  struct Case {
    std::chrono::duration<double> d;
    const char* expected;
  } table[] = {
      {59s, "59 sec"},       {60s, "1 min"},    {61s, "1 min 1 sec"},   {3600s, "1 hr"},
      {3660s, "1 hr 1 min"}, {3659s, "1 hr"},   {-90s, "1 min 30 sec"}, {0.5s, "0 sec"},
      {125s, "2 min 5 sec"}, {90000s, "25 hr"},
  };
  for (const Case& c : table) EXPECT_EQ(formatCompactDuration(en, c.d), c.expected) << c.d.count();
  AppLocalizationsEnXa xa;
  EXPECT_EQ(formatCompactDuration(xa, 59s), "⟦59 šëç ––––⟧");
}

TEST_F(FormatHelpers, durationsThatAreNoNumberOrTooLongAreClamped) {
  using Seconds = std::chrono::duration<double>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double longest = static_cast<double>(kMaxShownDuration.count());
  struct Case {
    const char* label;
    double seconds;
    const char* timer;
    const char* compact;
  } table[] = {
      {"NaN", nan, "0:00", "0 sec"},
      {"negative NaN", -nan, "0:00", "0 sec"},
      {"infinity", inf, "999999:59:59", "999999 hr 59 min"},
      {"negative infinity", -inf, "999999:59:59", "999999 hr 59 min"},
      {"1e300 s", 1e300, "999999:59:59", "999999 hr 59 min"},
      {"-1e300 s", -1e300, "999999:59:59", "999999 hr 59 min"},
      {"largest double", std::numeric_limits<double>::max(), "999999:59:59", "999999 hr 59 min"},
      {"just past int64 seconds", 9.3e18, "999999:59:59", "999999 hr 59 min"},
      {"a second past the longest", longest + 1, "999999:59:59", "999999 hr 59 min"},
      {"the longest", longest, "999999:59:59", "999999 hr 59 min"},
      {"a second below the longest", longest - 1, "999999:59:58", "999999 hr 59 min"},
      {"smallest positive double", std::numeric_limits<double>::denorm_min(), "0:00", "0 sec"},
  };
  for (const Case& c : table) {
    EXPECT_EQ(formatTimer(Seconds(c.seconds)), c.timer) << c.label;
    EXPECT_EQ(formatCompactDuration(en, Seconds(c.seconds)), c.compact) << c.label;
  }
}

TEST_F(FormatHelpers, localeTagFollowsTheScopeWithFallbacks) {
  EXPECT_EQ(localeTagOf(scopeOf("en-XA")), "en");
  EXPECT_EQ(localeTagOf(scopeOf("pt-BR")), "pt_BR");
  EXPECT_EQ(localeTagOf(scopeOf("de")), "de");
  EXPECT_EQ(localeTagOf(scopeOf("zh-Hans")), "zh_Hans");
  EXPECT_EQ(localeTagOf(scopeOf("xx-YY")), "en");
  EXPECT_EQ(localeTagOf(scopeOf("iw")), "he");  // canonical language
  EXPECT_EQ(localeTagOf(FormatScope{}), "en");  // no scope, no default
  setDefaultFormattingLocale("fr");
  EXPECT_EQ(localeTagOf(FormatScope{}), "fr");
}

TEST_F(FormatHelpers, formatsTheSkeletonsInTheUsersTimeZone) {
  const TimePoint t = utc(2024, 3, 5, 13, 7);  // 14:07 in Berlin
  EXPECT_EQ(formatTime(t, true, "en"), "14:07");
  EXPECT_EQ(formatTime(t, false, "en"), "2:07\u202fPM");
  EXPECT_EQ(formatTime(t, false, "de"), "14:07");  // German's own clock is 24-hour
  EXPECT_EQ(formatShortDate(t, "en"), "Mar 5");
  EXPECT_EQ(formatShortDateWithYear(t, "en"), "Mar 5, 2024");
  EXPECT_EQ(formatShortDateWithYear(t, "de"), "5. März 2024");
  EXPECT_EQ(formatShortDateWithWeekday(t, "en"), "Tue, Mar 5");
  EXPECT_EQ(formatLongDate(t, "en"), "Tue, Mar 5, 2024");
  EXPECT_EQ(formatFullDate(t, "en"), "Tuesday, March 5");
  EXPECT_EQ(formatWeekday(t, "en"), "Tue");
  EXPECT_EQ(formatShortDateTime(t, true, "en"), "Mar 5 14:07");
  EXPECT_EQ(formatShortDateTimeWithWeekday(t, false, "en"), "Tue, Mar 5 2:07\u202fPM");
  EXPECT_EQ(formatLongDateTime(t, "en", true), "Mar 5, 2024 14:07");
  EXPECT_EQ(formatDateTime(scopeOf("en", true), t, true), "Mar 5, 2024 14:07");
  EXPECT_EQ(formatDateTime(scopeOf("en", false), t), "Mar 5 2:07\u202fPM");
  // Without a tag, the default formatting locale.
  setDefaultFormattingLocale("de");
  EXPECT_EQ(formatShortDate(t), "5. März");
  {
    ScopedTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(formatTime(t, true, "en"), "22:07");
  }
}

TEST_F(FormatHelpers, timeRangeJoinsTwoClockTimesWithAnEnDash) {
  const FormatScope scope = scopeOf("en", true);
  EXPECT_EQ(formatTimeRange(scope, utc(2024, 3, 5, 8, 0), utc(2024, 3, 5, 9, 30)), "09:00–10:30");
}

TEST_F(FormatHelpers, relativeListTimeCountsCalendarDays) {
  const FormatScope scope = scopeOf("en", true, &en);
  const TimePoint now = utc(2024, 3, 20, 11, 0);  // Wednesday 12:00 in Berlin
  EXPECT_EQ(formatRelativeListTime(scope, utc(2024, 3, 20, 7, 5), now), "08:05");        // earlier today
  EXPECT_EQ(formatRelativeListTime(scope, utc(2024, 3, 21, 7, 5), now), "08:05");        // tomorrow
  EXPECT_EQ(formatRelativeListTime(scope, utc(2024, 3, 19, 22, 59), now), "Yesterday");  // 23:59 yesterday
  EXPECT_EQ(formatRelativeListTime(scope, utc(2024, 3, 14, 11, 0), now), "Thursday");    // six days ago
  EXPECT_EQ(formatRelativeListTime(scope, utc(2024, 3, 13, 11, 0), now), "Mar 13");      // seven days ago
  EXPECT_EQ(formatRelativeListTime(scope, utc(2023, 12, 30, 11, 0), now), "Dec 30, 2023");
  // Without a catalog, yesterday is named like any other day of the week.
  EXPECT_EQ(formatRelativeListTime(scopeOf("en", true), utc(2024, 3, 19, 10, 0), now), "Tuesday");
  // The day after a switch to summer time (a 23-hour day) is still yesterday.
  EXPECT_EQ(formatRelativeListTime(scope, utc(2024, 3, 30, 23, 30), utc(2024, 3, 31, 22, 30)), "Yesterday");
  EXPECT_EQ(formatRelativeListTime(scope, utc(2024, 3, 31, 0, 30), utc(2024, 3, 31, 21, 30)), "01:30");
}

TEST_F(FormatHelpers, countsAndCreditsUseTheScopesDecimalPattern) {
  EXPECT_EQ(formatCount(scopeOf("en"), 1234567), "1,234,567");
  EXPECT_EQ(formatCount(scopeOf("de"), 1500), "1.500");
  EXPECT_EQ(formatCount(scopeOf("en-XA"), 1500), "1,500");
  EXPECT_EQ(formatCredits(scopeOf("en", false, &en), 1), "1 credit");
  EXPECT_EQ(formatCredits(scopeOf("en", false, &en), 1500), "1,500 credits");
  EXPECT_EQ(formatCredits(scopeOf("en"), 0), "0 credits");  // without a catalog, the current one
}

// Each helper gives the text of ICU formatters built for the one call, whichever zones, locales and skeletons
// came before it: a kept formatter never serves another zone, locale or skeleton. The zones change between
// rounds (and come back), the locale between every few calls, the default formatting locale with it.
TEST_F(FormatHelpers, keptFormattersGiveTheTextsOfFreshOnesAcrossZonesAndLocales) {
  using Format = std::function<std::string(TimePoint, const std::string&)>;
  struct Helper {
    const char* name;
    Format format;
    std::vector<const char*> skeletons;  // the fresh texts of these, joined by one space
  };
  const Helper helpers[] = {
      {"time, 24-hour", [](TimePoint t, const std::string& tag) { return formatTime(t, true, tag); }, {"Hm"}},
      {"time", [](TimePoint t, const std::string& tag) { return formatTime(t, false, tag); }, {"jm"}},
      {"short date", [](TimePoint t, const std::string& tag) { return formatShortDate(t, tag); }, {"MMMd"}},
      {"short date, year",
       [](TimePoint t, const std::string& tag) { return formatShortDateWithYear(t, tag); },
       {"yMMMd"}},
      {"short date, weekday",
       [](TimePoint t, const std::string& tag) { return formatShortDateWithWeekday(t, tag); },
       {"MMMEd"}},
      {"long date", [](TimePoint t, const std::string& tag) { return formatLongDate(t, tag); }, {"yMMMEd"}},
      {"full date",
       [](TimePoint t, const std::string& tag) { return formatFullDate(t, tag); },
       {"MMMMEEEEd"}},
      {"weekday", [](TimePoint t, const std::string& tag) { return formatWeekday(t, tag); }, {"E"}},
      {"short date and time",
       [](TimePoint t, const std::string& tag) { return formatShortDateTime(t, false, tag); },
       {"MMMd", "jm"}},
      {"long date and time, 24-hour",
       [](TimePoint t, const std::string& tag) { return formatLongDateTime(t, tag, true); },
       {"yMMMd", "Hm"}},
      {"short date in the default locale",
       [](TimePoint t, const std::string&) { return formatShortDate(t); },
       {"MMMd"}},
  };
  const char* zones[] = {"Europe/Berlin", "Asia/Tokyo", "America/New_York", "Europe/Berlin", "Asia/Kolkata"};
  const char* locales[] = {"en", "de", "fr", "pt_BR", "ja", "ar", "he", "zh_Hans", "pl", "xx_YY"};
  const TimePoint instants[] = {
      utc(2024, 3, 5, 13, 7),   utc(2024, 3, 31, 0, 30),  // the last half hour of winter time in Berlin
      utc(2024, 3, 31, 1, 30),                            // the first hour of summer time there
      utc(2024, 11, 3, 6, 30),                            // New York's second 01:30
      utc(1969, 7, 20, 20, 17), utc(2099, 12, 31, 23, 59),
  };
  for (const char* zoneId : zones) {
    ScopedTimeZone scopedZone(zoneId);
    for (const char* locale : locales) {
      setDefaultFormattingLocale(locale);
      for (const Helper& helper : helpers) {
        for (const TimePoint t : instants) {
          std::string expected;
          for (const char* skeleton : helper.skeletons) {
            if (!expected.empty()) expected += " ";
            expected += test::freshDate(t, locale, skeleton);
          }
          EXPECT_EQ(helper.format(t, locale), expected)
              << zoneId << ", " << locale << ", " << helper.name << ", "
              << std::chrono::duration_cast<std::chrono::minutes>(t.time_since_epoch()).count() << " min";
        }
      }
    }
  }
}

// The calendar that counts local days is the one of the current zone, also after the zone changed.
TEST_F(FormatHelpers, relativeListTimeFollowsAChangeOfTheTimeZone) {
  const FormatScope scope = scopeOf("en", true, &en);
  const TimePoint time = utc(2024, 3, 19, 23, 30);
  const TimePoint now = utc(2024, 3, 20, 6, 0);
  EXPECT_EQ(formatRelativeListTime(scope, time, now), "00:30");  // 00:30 and 07:00 on the 20th in Berlin
  {
    ScopedTimeZone newYork("America/New_York");
    EXPECT_EQ(formatRelativeListTime(scope, time, now), "Yesterday");  // 19:30 on the 19th, now 02:00
    EXPECT_EQ(formatRelativeListTime(scope, utc(2024, 3, 18, 12, 0), now), "Monday");
  }
  EXPECT_EQ(formatRelativeListTime(scope, time, now), "00:30");
}

// Every odd tag is a key of its own; the kept formatters stay within the cache's capacity, and the real
// locales still format correctly after the odd ones pushed theirs out. A tag that ICU cannot read formats as
// the root locale (a date formatter built for it would crash).
TEST_F(FormatHelpers, oddLocaleTagsKeepTheFormatterCacheBounded) {
  const TimePoint t = utc(2024, 3, 5, 13, 7);
  struct Case {
    std::string tag;
    std::string dateLocale;  // what the fresh formatter is built for
  } table[] = {
      {"", "en"},  // no tag: the default formatting locale, "en" while unset
      {std::string(10000, 'a'), ""},
      {"abcdefghijkl", ""},
      {std::string("de\0x", 4), "de"},
      {"\u202e\u202dde", "\u202e\u202dde"},
      {"../../etc/passwd", "../../etc/passwd"},
      {"en-US-u-ca-hebrew", "en_US_u_ca_hebrew"},  // the date helpers read "-" as "_"
      {"de@calendar=japanese", "de@calendar=japanese"},
  };
  for (const Case& c : table) {
    EXPECT_EQ(formatShortDate(t, c.tag), test::freshDate(t, c.dateLocale.c_str(), "MMMd"))
        << c.tag.size() << " bytes";
    EXPECT_EQ(formatDecimal(c.tag, 1234), test::freshDecimal(c.tag.c_str(), 1234))
        << c.tag.size() << " bytes";
    EXPECT_EQ(pluralCategory(c.tag, 1) == PluralForm::one,
              test::freshPluralKeyword(c.tag.c_str(), 1) == "one")
        << c.tag.size() << " bytes";
  }
  const std::size_t capacity = FormatterCache::kDefaultCapacity;
  for (std::size_t i = 0; i < 2 * capacity; ++i) {
    const std::string tag = "x" + std::to_string(i);
    (void)formatShortDate(t, tag);
    (void)formatDecimal(tag, 1);
    (void)pluralCategory(tag, 1);
    ASSERT_LE(FormatterCache::shared().size(), capacity) << "after " << tag;
  }
  EXPECT_EQ(formatShortDateWithYear(t, "de"), "5. März 2024");
  EXPECT_EQ(formatCount(scopeOf("de"), 1500), "1.500");
  EXPECT_EQ(pluralCategory("pl", 5), PluralForm::many);
}

}  // namespace
}  // namespace velmora::i18n
