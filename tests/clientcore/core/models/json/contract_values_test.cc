/*
 * Pins down the small readers that turn one JSON value or raw text into a checked C++ value, for
 * whole numbers, bounded text, instants, trimmed text and restricted words. The JSON readers take
 * a pointer and a range and answer with an optional, so a null pointer, a wrong type and a value
 * out of range all end as nullopt rather than as an exception. The tests share no state and can
 * run in any order. Most limits are tried from both sides, with the last accepted value next to
 * the first refused one.
 */
#include "clientcore/core/models/json/contract_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/clientcore/core/models/contract_test_support.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

TEST(ContractValues, anIntegerIsWrittenWithoutFractionOrExponent) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> expected;
  };
  // With no maximum given, the limit is 9007199254740991, which is 2^53 - 1, the largest integer a
  // double holds without ambiguity. The spelling counts as well as the value: 5 passes, while 5.0
  // and 5e0 are refused although they are numerically equal.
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
  for (const Case& c : cases) {
    const json value = parseJson(c.json);
    EXPECT_EQ(contract::integerIn(&value, 0), c.expected) << c.json;
  }
  const json zero = parseJson("0");
  // One above the explicit maximum of 7200, so the upper bound is inclusive at most up to 7200.
  const json tooLong = parseJson("7201");
  EXPECT_EQ(contract::integerIn(&zero, 1), std::nullopt);
  EXPECT_EQ(contract::integerIn(&tooLong, 1, 7200), std::nullopt);
  EXPECT_EQ(contract::integerIn(nullptr, 0), std::nullopt);
}

TEST(ContractValues, eachTextBoundCountsItsOwnWay) {
  const std::string emoji = "\xf0\x9f\x98\x80";  // one character, two UTF-16 code units, four bytes
  const std::string eAcute = "\xc3\xa9";         // one character, one code unit, two bytes
  enum Rule { units, characters, bytes };
  struct Case {
    const char* name;
    Rule rule;
    std::string text;
    std::size_t maximum;
    bool accepted;
  };
  // The same text gives a different length under each rule: two emoji are 4 code units, 2
  // characters or 8 bytes. Mixing up two readers therefore fails at least one row.
  const Case cases[] = {
      {"2 emoji in 4 code units", units, emoji + emoji, 4, true},
      {"2 emoji over 3 code units", units, emoji + emoji, 3, false},
      {"2 emoji in 2 characters", characters, emoji + emoji, 2, true},
      {"3 emoji over 2 characters", characters, emoji + emoji + emoji, 2, false},
      {"2 emoji in 8 bytes", bytes, emoji + emoji, 8, true},
      {"2 emoji over 7 bytes", bytes, emoji + emoji, 7, false},
      {"an accent in 1 character", characters, eAcute, 1, true},
      {"an accent over 1 byte", bytes, eAcute, 1, false},
      {"empty under a minimum of 1", units, "", 4, false},
      {"empty under a minimum of 1 character", characters, "", 4, false},
      {"empty under a minimum of 1 byte", bytes, "", 4, false},
  };
  for (const Case& c : cases) {
    const json value = c.text;
    std::optional<std::string> read;
    switch (c.rule) {
      case units:
        read = contract::textOfLength(&value, 1, c.maximum);
        break;
      case characters:
        read = contract::textOfCharacters(&value, 1, c.maximum);
        break;
      case bytes:
        read = contract::textOfBytes(&value, 1, c.maximum);
        break;
    }
    EXPECT_EQ(read.has_value(), c.accepted) << c.name;
    // Only an accepted text may be dereferenced; a refused one leaves the optional empty.
    if (read) {
      EXPECT_EQ(*read, c.text) << c.name;
    }
  }
  const json number = 5;
  // The minimum is 0 here, so the refusal can only come from the type and not from the length.
  EXPECT_EQ(contract::textOfCharacters(&number, 0, 10), std::nullopt);
  EXPECT_EQ(contract::textOfBytes(nullptr, 0, 10), std::nullopt);
}

TEST(ContractValues, anInstantIsATextWithItsTimeZone) {
  // 11:00 at +01:00 is 10:00 UTC, the instant expected below. The number further down is that same
  // instant in epoch seconds, yet it is refused because it is not text.
  const json zoned = "2025-01-01T11:00:00+01:00";
  const json local = "2025-01-01T10:00:00";
  const json number = parseJson("1735725600");
  EXPECT_EQ(contract::instant(&zoned), utils::parseUtcInstant("2025-01-01T10:00:00Z"));
  EXPECT_EQ(contract::instant(&local), std::nullopt);
  EXPECT_EQ(contract::instant(&number), std::nullopt);
  EXPECT_EQ(contract::instant(nullptr), std::nullopt);
}

TEST(ContractValues, trimsUnicodeWhiteSpace) {
  EXPECT_EQ(contract::trimWhiteSpace(" \t\nNotion\r\n"), "Notion");
  EXPECT_EQ(contract::trimWhiteSpace("\xc2\xa0\xe2\x80\x83Notion\xe3\x80\x80"),
            "Notion");                                                  // no-break, em, ideographic
  EXPECT_EQ(contract::trimWhiteSpace("\xe2\x80\x8b"), "\xe2\x80\x8b");  // a zero-width space is text
  EXPECT_EQ(contract::trimWhiteSpace("   "), "");
  // Only the ends are trimmed; white space between words stays.
  EXPECT_EQ(contract::trimWhiteSpace("a b"), "a b");
}

TEST(ContractValues, wordsAndCodesKeepToTheirAlphabet) {
  EXPECT_TRUE(contract::isWordOf("job_1-A", 1, 128, "_-"));
  EXPECT_FALSE(contract::isWordOf("", 1, 128, "_-"));
  EXPECT_FALSE(contract::isWordOf("job/1", 1, 128, "_-"));
  EXPECT_FALSE(contract::isWordOf("job 1", 1, 128, "_-"));
  // The ö is a letter but lies outside ASCII, so it is refused like the slash and the blank.
  EXPECT_FALSE(contract::isWordOf("jöb", 1, 128, "_-"));
  EXPECT_FALSE(contract::isWordOf(std::string(129, 'a'), 1, 128, "_-"));
  EXPECT_TRUE(contract::isWordOf(std::string(128, 'a'), 1, 128, "_-"));
  EXPECT_TRUE(contract::isLowerCaseCode("budget_exhausted", 63));
  EXPECT_FALSE(contract::isLowerCaseCode("_ended", 63));
  EXPECT_FALSE(contract::isLowerCaseCode("1ended", 63));
  EXPECT_FALSE(contract::isLowerCaseCode("Ended", 63));
  // The 63 counts what follows the first letter, so the whole code may have 1 + 63 = 64 characters
  // and 65 are too many.
  EXPECT_TRUE(contract::isLowerCaseCode(std::string(64, 'a'), 63));
  EXPECT_FALSE(contract::isLowerCaseCode(std::string(65, 'a'), 63));
}

}  // namespace
}  // namespace velmora::testing
