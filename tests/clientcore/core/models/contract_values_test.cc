/*
 * Fixes the exact limits of the small readers that contract records are built on: integers,
 * date-times, trimmed text, words and codes. Integers and date-times that break a rule come back
 * as an empty optional, and the word checks answer false, so the caller decides what a refusal
 * means. Most tests put an accepted value right beside a refused one to hold a limit in place.
 */
#include "clientcore/core/models/contract_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {
namespace {

TEST(ContractValues, anIntegerIsWrittenWithoutFractionOrExponent) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> expected;
  };
  // The form counts as well as the value: 5.0 and 5e0 equal 5 but are refused. Without explicit
  // bounds the range runs from 0 to 9007199254740991, which is 2^53 - 1.
  const Case cases[] = {
      {"0", 0},
      {"5", 5},
      {"-0", 0},
      {"9007199254740991", 9007199254740991},
      {"9007199254740992", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"100000000000000000000000", std::nullopt},
      {"-1", std::nullopt},
      {"5.0", std::nullopt},
      {"5e0", std::nullopt},
      {"1E2", std::nullopt},
      {"\"5\"", std::nullopt},
      {"true", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(contractInteger(parseJson(c.json)), c.expected) << c.json;
  // The optional arguments are an inclusive minimum and maximum, so 7201 falls just above 7200.
  EXPECT_EQ(contractInteger(parseJson("0"), 1), std::nullopt);
  EXPECT_EQ(contractInteger(parseJson("7201"), 1, 7200), std::nullopt);
}

TEST(ContractValues, aDateTimeNeedsItsTimeZone) {
  const UtcInstant tenUtc = *parseUtcDateTime("2025-01-01T10:00:00Z");
  struct Case {
    std::string text;
    std::optional<UtcInstant> expected;
  };
  // Offsets are subtracted: 05:30 at -0430 is 10:00 UTC. The year limit applies after that step,
  // so 9999-12-31T23:59:59-01:00 fails as 10000-01-01T00:59:59. The last row spans 25 characters,
  // 20 of date-time, a NUL and "junk", and fails unless the full length is read.
  const Case cases[] = {
      {"2025-01-01T10:00:00Z", tenUtc},
      {"2025-01-01T11:00:00+01:00", tenUtc},
      {"2025-01-01T05:30:00-0430", tenUtc},
      {"2025-01-01T10:00:00.250Z", tenUtc + std::chrono::milliseconds(250)},
      {"2025-01-01T10:00:00", std::nullopt},
      {"2025-01-01", std::nullopt},
      {"2025-02-30T10:00:00Z", std::nullopt},
      {"2025-01-01T25:00:00Z", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
      {" 2025-01-01T10:00:00Z", std::nullopt},
      {"9999-12-31T23:59:59-01:00", std::nullopt},  // the year 10000 in UTC
      {"0001-01-01T00:30:00+01:00", std::nullopt},  // the year 0 in UTC
      {std::string("2025-01-01T10:00:00Z\0junk", 25), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseUtcDateTime(c.text), c.expected) << c.text;
  EXPECT_EQ(parseUtcDateTimeValue(parseJson("1735725600")), std::nullopt);
}

TEST(ContractValues, aWrittenDateTimeReadsBackToItsInstant) {
  // The writer uses six fraction digits or none, so texts may differ from their source; the
  // instant is what must survive.
  for (const char* text : {"2025-01-01T10:00:00Z", "2020-01-01T00:00:00.000001Z", "1999-12-31T23:59:59.5Z"}) {
    const UtcInstant instant = *parseUtcDateTime(text);
    EXPECT_EQ(parseUtcDateTime(formatUtcDateTime(instant)), instant) << text;
  }
  EXPECT_EQ(formatUtcDateTime(*parseUtcDateTime("2025-01-01T11:00:00+01:00")), "2025-01-01T10:00:00Z");
  EXPECT_EQ(formatUtcDateTime(*parseUtcDateTime("2025-01-01T10:00:00.25Z")), "2025-01-01T10:00:00.250000Z");
}

TEST(ContractValues, trimsUnicodeWhiteSpace) {
  EXPECT_EQ(trimWhiteSpace(" \t\nNotion\r\n"), "Notion");
  EXPECT_EQ(trimWhiteSpace("\xc2\xa0\xe2\x80\x83Notion\xe3\x80\x80"), "Notion");  // no-break, em, ideographic
  EXPECT_EQ(trimWhiteSpace("\xe2\x80\x8b"), "\xe2\x80\x8b");  // a zero-width space is text
  EXPECT_EQ(trimWhiteSpace("   "), "");
  EXPECT_EQ(trimWhiteSpace("a b"), "a b");
}

TEST(ContractValues, wordsAndCodesKeepToTheirAlphabet) {
  EXPECT_TRUE(isWordOf("job_1-A", 1, 128, "_-"));
  EXPECT_FALSE(isWordOf("", 1, 128, "_-"));
  EXPECT_FALSE(isWordOf("job/1", 1, 128, "_-"));
  EXPECT_FALSE(isWordOf("job 1", 1, 128, "_-"));
  EXPECT_FALSE(isWordOf("jöb", 1, 128, "_-"));
  EXPECT_FALSE(isWordOf(std::string(129, 'a'), 1, 128, "_-"));
  EXPECT_TRUE(isWordOf(std::string(128, 'a'), 1, 128, "_-"));
  EXPECT_TRUE(isLowerCaseCode("budget_exhausted", 63));
  EXPECT_FALSE(isLowerCaseCode("_ended", 63));
  EXPECT_FALSE(isLowerCaseCode("1ended", 63));
  EXPECT_FALSE(isLowerCaseCode("Ended", 63));
  // The limit of 63 counts the characters after the first letter, so 64 in total pass and 65 do
  // not.
  EXPECT_TRUE(isLowerCaseCode(std::string(64, 'a'), 63));
  EXPECT_FALSE(isLowerCaseCode(std::string(65, 'a'), 63));
}

}  // namespace
}  // namespace velmora::testing
