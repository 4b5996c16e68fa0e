// The tolerant readers shared by the profile and the billing records: every JSON value gives a value or the
// reader's default, never a failure.
#include "clientcore/core/models/account/profile_json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The first key wins whenever it holds a value, so "SortOrder" gives 4 although "sort_order" holds
// 9. The second key is looked at when the first is absent or null.
TEST(ProfileJson, fieldTriesTheFallbackOnlyWhenTheKeyGivesNothing) {
  const json map = {{"SortOrder", 4}, {"sort_order", 9}, {"Gone", nullptr}, {"gone", 2}};
  EXPECT_EQ(*profile_json::field(map, "SortOrder", "sort_order"), 4);
  EXPECT_EQ(*profile_json::field(map, "Missing", "sort_order"), 9);
  EXPECT_EQ(*profile_json::field(map, "Gone", "gone"), 2) << "null counts as missing";
  // The result is a pointer, and nullptr means that no key gave a value. It has to be checked
  // before it is dereferenced, also when the JSON passed in is not an object.
  EXPECT_EQ(profile_json::field(map, "Gone"), nullptr);
  EXPECT_EQ(profile_json::field(json::array({1}), "x"), nullptr) << "no object, no field";
}

// Numbers are true unless they are zero, so 2 and -0.5 are both true. The words are matched
// without regard to case but are not trimmed: " true" with its leading space is not recognised and
// gives the default. That row stands twice, once with each default, to show that the result
// follows the default and not the word.
TEST(ProfileJson, boolFieldReadsBoolsNumbersAndWords) {
  struct Case {
    json value;
    bool fallback;
    bool expected;
  };
  const std::vector<Case> cases{
      {true, false, true},
      {false, true, false},
      {0, true, false},
      {0.0, true, false},
      {2, false, true},
      {-0.5, false, true},
      {"YES", false, true},
      {"No", true, false},
      {"1", false, true},
      {"0", true, false},
      {"True", false, true},
      {"FALSE", true, false},
      {" true", false, false},
      {" true", true, true},
      {"maybe", true, true},
      {"", false, false},
      {json::array(), true, true},
      {json::object(), false, false},
      {nullptr, true, true},
  };
  for (const Case& c : cases) {
    // The nullopt stands for the second key, which these rows do without, so a value that does not
    // read has only the default left.
    EXPECT_EQ(profile_json::boolField({{"k", c.value}}, "k", std::nullopt, c.fallback), c.expected)
        << c.value.dump() << " with default " << c.fallback;
  }
  EXPECT_TRUE(profile_json::boolField({{"snake_key", "yes"}}, "SnakeKey", "snake_key"));
  EXPECT_TRUE(profile_json::boolField(json::object(), "k", std::nullopt, true))
      << "missing gives the default";
}

// Fractions are cut towards zero, so 1.9 gives 1 and -1.9 gives -1. A text must hold a whole
// integer, with a sign and surrounding white space allowed; "1.5" is refused although the number
// 1.5 would be cut.
TEST(ProfileJson, intFieldCutsNumbersAndReadsIntegerTexts) {
  struct Case {
    json value;
    std::int64_t expected;
  };
  // The default 11 is the value of no readable row, so a row that expects 11 can only have been
  // refused. 9223372036854775808 is one more than the largest 64-bit signed value and gives the
  // default, while the smallest value still reads. Numbers beyond that range, 1e300 among them,
  // give the default instead of wrapping round.
  const std::vector<Case> cases{
      {7, 7},
      {1.9, 1},
      {-1.9, -1},
      {"2", 2},
      {"  -42\t", -42},
      {"+5", 5},
      {"abc", 11},
      {"1.5", 11},
      {"", 11},
      {"9223372036854775808", 11},
      {"-9223372036854775808", INT64_MIN},
      {1e300, 11},
      {18446744073709551615ull, 11},
      {true, 11},
      {json::array({1}), 11},
      {nullptr, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile_json::intField({{"k", c.value}}, "k", std::nullopt, 11), c.expected) << c.value.dump();
  }
  EXPECT_EQ(profile_json::intField({{"sort_order", 3}}, "SortOrder", "sort_order"), 3);
}

// Numbers and flags give their JSON text, so 12 becomes "12". The empty text counts as missing in
// both readers, but a single space is kept, since nothing is trimmed.
TEST(ProfileJson, stringFieldsGiveTheTextFormOrTheDefault) {
  struct Case {
    json value;
    std::string text;
    std::optional<std::string> optional;
  };
  const std::vector<Case> cases{
      {"Ada", "Ada", "Ada"},
      {12, "12", "12"},
      {true, "true", "true"},
      {1.5, "1.5", "1.5"},
      {"", "fallback", std::nullopt},
      {nullptr, "fallback", std::nullopt},
      {" ", " ", " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile_json::stringField({{"k", c.value}}, "k", std::nullopt, "fallback"), c.text)
        << c.value.dump();
    EXPECT_EQ(profile_json::optionalStringField({{"k", c.value}}, "k"), c.optional) << c.value.dump();
  }
  // With no default passed, stringField gives the empty text, so a caller that must tell a missing
  // value from a present one needs optionalStringField.
  EXPECT_EQ(profile_json::stringField(json::object(), "k"), "");
  EXPECT_EQ(profile_json::optionalStringField(json::object(), "k"), std::nullopt);
}

// A text has to be a decimal number from end to end once the space around it is dropped, so "1.5x"
// gives the default. "inf", "nan" and the overflowing "1e999" are refused as well, which keeps the
// result of a text finite.
TEST(ProfileJson, doubleFieldReadsNumbersAndDecimalTexts) {
  struct Case {
    json value;
    double expected;
  };
  const std::vector<Case> cases{
      {2.5, 2.5},    {3, 3.0},     {" 4.25 ", 4.25}, {"-1e2", -100.0}, {"+0.5", 0.5}, {"abc", 0.0},
      {"1.5x", 0.0}, {"inf", 0.0}, {"nan", 0.0},     {"1e999", 0.0},   {true, 0.0},   {nullptr, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(profile_json::doubleField({{"k", c.value}}, "k"), c.expected) << c.value.dump();
  EXPECT_EQ(profile_json::doubleField({{"rate", "0.75"}}, "Rate", "rate"), 0.75);
}

TEST(ProfileJson, dateTimeFieldReadsNonEmptyDateTimeTextsOnly) {
  const auto read = [](const json& value) { return profile_json::dateTimeField({{"k", value}}, "k"); };
  // Ten o'clock at an offset of +02:00 is eight o'clock UTC, hence midnight plus 8 hours.
  EXPECT_EQ(read("2025-01-01T10:00:00+02:00"),
            utils::UtcInstant(std::chrono::sys_days(std::chrono::year(2025) / 1 / 1)) + 8h);
  EXPECT_EQ(read("soon"), std::nullopt);
  EXPECT_EQ(read(""), std::nullopt);
  // A number is not taken as a count of seconds since the epoch; only texts are read.
  EXPECT_EQ(read(1700000000), std::nullopt);
}

TEST(ProfileJson, stringMapFieldKeepsOnlyNonEmptyTexts) {
  const json versions = {
      {"terms_of_service", "2025-01-31"}, {"eula", 3}, {"privacy_policy", ""}, {"x", nullptr}};
  // The number, the empty text and the null are dropped one by one, and the entry beside them
  // stays. A value that is no object gives an empty map.
  EXPECT_EQ(profile_json::stringMapField(versions),
            (std::map<std::string, std::string>{{"terms_of_service", "2025-01-31"}}));
  EXPECT_TRUE(profile_json::stringMapField(json::array({"a"})).empty());
  EXPECT_TRUE(profile_json::stringMapField("text").empty());
}

// The second "sms" is dropped, as are the unknown "teleport" and the number 3, and the rest keep
// their order. A lone text in place of the list is not treated as a list of one.
TEST(ProfileJson, capabilitiesKeepKnownIdsOnceInFirstSeenOrder) {
  const json profile = {
      {"preferred_capabilities", {"sms", "sms", "teleport", 3, "calling", "live_call_notes"}}};
  EXPECT_EQ(profile_json::capabilitiesField(profile),
            (std::vector<VelmoraCapability>{VelmoraCapability::sms, VelmoraCapability::calling,
                                            VelmoraCapability::liveCallNotes}));
  EXPECT_TRUE(profile_json::capabilitiesField({{"preferred_capabilities", "sms"}}).empty());
  EXPECT_TRUE(profile_json::capabilitiesField(json::object()).empty());
}

TEST(ProfileJson, mapListTakesListsAndMapsOfGroups) {
  const json groups = {{"a", {{"id", 1}}}, {"b", 5}, {"c", {{"id", 2}, {"group", "own"}}}};
  // Each object takes its key as "group" unless it has a group of its own: "a" is added to the
  // first, "own" stays on the third, and the 5 under "b" is dropped.
  EXPECT_EQ(profileJsonMapList(groups),
            (std::vector<json>{{{"id", 1}, {"group", "a"}}, {{"id", 2}, {"group", "own"}}}));
  EXPECT_FALSE(groups.at("a").contains("group")) << "the answer itself is left as it was";
  // In a plain list there is no key to take a group from, so the object is returned unchanged and
  // the other entries are dropped.
  EXPECT_EQ(profileJsonMapList(json::array({1, {{"id", 3}}, "x"})), (std::vector<json>{{{"id", 3}}}));
  EXPECT_TRUE(profileJsonMapList("text").empty());
  EXPECT_TRUE(profileJsonMapList(nullptr).empty());
}

// The closest supported locale is looked for: "pt_br" finds pt-BR, while "pt-PT" falls back to pt.
// Case, surrounding spaces and the underscore do not matter. A language without a supported locale
// gives nothing, not English.
TEST(ProfileJson, anAccountLanguageMapsOntoASupportedLocaleOfTheSameLanguage) {
  struct Case {
    std::optional<std::string> tag;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases{
      {"pt_br", "pt-BR"},
      {"zh-hans-cn", "zh-Hans"},
      {"  EN  ", "en"},
      {"de-AT", "de"},
      {"pt-PT", "pt"},
      {"zh", "zh-Hans"},
      {"fr-Latn-CA-x-private", "fr"},
      {"sv-SE", std::nullopt},
      {"12", std::nullopt},
      {"", std::nullopt},
      {"--__", std::nullopt},
      {std::nullopt, std::nullopt},
      {"en\u202e-GB", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<i18n::Locale> locale = profile_json::supportedLocaleForTag(c.tag);
    // The locale is turned back into its tag, so one comparison covers both a match and no match.
    // The last row has a direction control character inside the language part, which must not be
    // skipped to read "en".
    EXPECT_EQ(locale ? std::optional<std::string>(locale->tag()) : std::nullopt, c.expected)
        << c.tag.value_or("none");
  }
}

}  // namespace
}  // namespace velmora
