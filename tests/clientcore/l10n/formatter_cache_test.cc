// The kept ICU formatters: built once, a pattern per locale and skeleton and a date format per locale,
// bounded, and given up when the default time zone changes.
#include "clientcore/core/i18n/formatter_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "tests/clientcore/l10n/icu_test_support.h"

namespace velmora::i18n {
namespace {

using test::ScopedTimeZone;
using test::utc;

std::string formatWith(const icu::SimpleDateFormat* format, std::chrono::system_clock::time_point time) {
  if (!format) return "(no format)";
  icu::UnicodeString text;
  format->format(static_cast<UDate>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count()),
                 text);
  return test::utf8(text);
}

TEST(FormatterCache, buildsEachFormatterOnceAndReusesIt) {
  ScopedTimeZone berlin("Europe/Berlin");
  FormatterCache cache;
  const icu::SimpleDateFormat* date = cache.dateFormat("de", "yMMMd");
  const icu::number::LocalizedNumberFormatter* number = cache.decimalFormat("de");
  const icu::PluralRules* rules = cache.pluralRules("de");
  icu::Calendar* calendar = cache.calendar();
  ASSERT_NE(date, nullptr);
  ASSERT_NE(number, nullptr);
  ASSERT_NE(rules, nullptr);
  ASSERT_NE(calendar, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cache.dateFormat("de", "yMMMd"), date);
    EXPECT_EQ(cache.decimalFormat("de"), number);
    EXPECT_EQ(cache.pluralRules("de"), rules);
    EXPECT_EQ(cache.calendar(), calendar);
  }
  EXPECT_EQ(cache.size(), 4u);  // the pattern, the date format, the number format, the rules
  const auto time = utc(2024, 3, 5, 13, 7);
  EXPECT_EQ(formatWith(date, time), "5. März 2024");
  // One date format per locale takes on the pattern of each skeleton in turn.
  EXPECT_EQ(cache.dateFormat("de", "Hm"), date);
  EXPECT_EQ(formatWith(date, time), "14:07");
  EXPECT_EQ(formatWith(cache.dateFormat("de", "yMMMd"), time), "5. März 2024");
  EXPECT_EQ(cache.size(), 5u);
}

// Locale and skeleton are separate parts of a key: pairs that read the same when run together, and one
// locale with several skeletons in turn, each give the text of their own fresh formatter. Japanese with its
// own calendar writes the first year of an era apart from the others, by the pattern in use.
TEST(FormatterCache, keepsLocalesAndSkeletonsApart) {
  ScopedTimeZone berlin("Europe/Berlin");
  FormatterCache cache;
  struct Case {
    const char* locale;
    const char* skeleton;
  } table[] = {
      {"de", "yMMMd"},
      {"d", "eyMMMd"},
      {"en", "Hm"},
      {"e", "nHm"},
      {"en", "jm"},
      {"en", "E"},
      {"en", "EEEE"},
      {"ja", "E"},
      {"fr", "MMMMEEEEd"},
      {"", "yMMMd"},
      {"ja@calendar=japanese", "yMMMd"},
      {"ja@calendar=japanese", "Hm"},
      {"ja@calendar=japanese", "yMd"},
      {"ja@calendar=japanese", "GGGGGy"},
  };
  const std::chrono::system_clock::time_point instants[] = {utc(2024, 3, 5, 13, 7), utc(2019, 5, 1, 3, 0),
                                                            utc(2020, 1, 1, 0, 0)};
  std::set<std::string> locales;
  for (const auto time : instants) {
    for (const Case& c : table) {
      locales.insert(c.locale);
      EXPECT_EQ(formatWith(cache.dateFormat(c.locale, c.skeleton), time),
                test::freshDate(time, c.locale, c.skeleton))
          << "\"" << c.locale << "\" " << c.skeleton << " at "
          << std::chrono::duration_cast<std::chrono::hours>(time.time_since_epoch()).count() << " h";
    }
  }
  EXPECT_EQ(cache.size(), std::size(table) + locales.size());  // a pattern per pair, a format per locale
}

TEST(FormatterCache, keepsAtMostItsCapacityAndBuildsADroppedFormatterAgain) {
  ScopedTimeZone berlin("Europe/Berlin");
  FormatterCache cache(4);
  EXPECT_EQ(cache.capacity(), 4u);
  for (int i = 0; i < 40; ++i) {
    const std::string name = "x" + std::to_string(i);
    ASSERT_NE(cache.dateFormat(name, "yMMMd"), nullptr);
    ASSERT_NE(cache.decimalFormat(name), nullptr);
    (void)cache.pluralRules(name);
    ASSERT_LE(cache.size(), 4u) << name;
  }
  EXPECT_EQ(cache.size(), 4u);
  const auto time = utc(2024, 3, 5, 13, 7);
  EXPECT_EQ(formatWith(cache.dateFormat("x0", "yMMMd"), time), test::freshDate(time, "x0", "yMMMd"));
  EXPECT_EQ(cache.size(), 4u);
}

// The date formatters and the calendar belong to the zone they were built in: the first date lookup after
// the default zone changed empties the cache. Setting the same zone again keeps it.
TEST(FormatterCache, aChangeOfTheDefaultZoneEmptiesTheCache) {
  ScopedTimeZone berlin("Europe/Berlin");
  FormatterCache cache;
  const auto time = utc(2024, 3, 5, 13, 7);
  (void)cache.decimalFormat("en");  // kept by the first date lookup, which finds no zone before it
  EXPECT_EQ(formatWith(cache.dateFormat("en", "Hm"), time), "14:07");
  EXPECT_EQ(cache.size(), 3u);
  {
    ScopedTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(formatWith(cache.dateFormat("en", "Hm"), time), "22:07");
    EXPECT_EQ(cache.size(), 2u);
    UErrorCode status = U_ZERO_ERROR;
    icu::Calendar* calendar = cache.calendar();
    ASSERT_NE(calendar, nullptr);
    calendar->setTime(
        static_cast<UDate>(
            std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count()),
        status);
    EXPECT_EQ(calendar->get(UCAL_HOUR_OF_DAY, status), 22);
    EXPECT_TRUE(U_SUCCESS(status));
  }
  EXPECT_EQ(formatWith(cache.dateFormat("en", "Hm"), time), "14:07");
  (void)cache.decimalFormat("en");
  EXPECT_EQ(cache.size(), 3u);
  {
    ScopedTimeZone berlinAgain("Europe/Berlin");  // another object, the same zone
    EXPECT_EQ(formatWith(cache.dateFormat("en", "Hm"), time), "14:07");
    EXPECT_EQ(cache.size(), 3u);
  }
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace velmora::i18n
