// Reading records out of outside JSON: each wrong shape is one JsonDecodeError that names its path and never
// the value it met.

#include "engine/json/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/bounded_parse.h"
#include "engine/json/json_number.h"

namespace velmora::engine {
namespace {

using nlohmann::json;

struct Owner {
  std::string name;
  static Owner fromJson(const JsonReader& in) { return {in.required<std::string>("name")}; }
};

// Asks for fields in each of these ways: required with several spellings, optional, optional with
// a default, nested records and lists of them.
struct Job {
  std::string id;
  std::optional<std::string> title;
  std::int64_t attempts = 0;
  std::vector<std::string> tags;
  std::optional<Owner> owner;
  std::vector<Owner> helpers;
  double cost = 0;
  static Job fromJson(const JsonReader& in) {
    // Spellings are tried in this order and the first one present is used. With none present the
    // error names the first, call_id; a wrong type is reported under the spelling that was found,
    // such as $.id.
    return {in.required<std::string>({"call_id", "CallId", "id"}),
            in.optional<std::string>("title"),
            in.optionalOr<std::int64_t>("attempts", 0),
            in.optionalOr<std::vector<std::string>>("tags", {}),
            in.optional<Owner>("owner"),
            in.optionalOr<std::vector<Owner>>("helpers", {}),
            in.optionalOr<double>("cost", 0.0)};
  }
};

TEST(JsonReader, ReadsARecordWithItsOptionalPartsAndAlternativeNames) {
  // A null title reads as absent, 3.0 counts as the whole number 3, and the unknown key is ignored
  // rather than refused.
  const json full = json::parse(R"({"CallId":"J-42","title":null,"attempts":3.0,"tags":["a","b"],
      "owner":{"name":"Ada"},"helpers":[{"name":"Grace"}],"cost":1.5,"unknown":{"x":1}})");
  const Job job = JsonReader(full).get<Job>();
  EXPECT_EQ(job.id, "J-42");
  EXPECT_FALSE(job.title.has_value());
  EXPECT_EQ(job.attempts, 3);
  EXPECT_EQ(job.tags, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(job.owner.has_value());
  EXPECT_EQ(job.owner->name, "Ada");
  ASSERT_EQ(job.helpers.size(), 1u);
  EXPECT_EQ(job.cost, 1.5);

  const Job bare = JsonReader(json::parse(R"({"call_id":"J-1","id":"ignored"})")).get<Job>();
  EXPECT_EQ(bare.id, "J-1") << "the first spelling present wins";
  EXPECT_TRUE(bare.tags.empty());
}

TEST(JsonReader, EveryWrongShapeNamesItsPathAndNotItsValue) {
  struct Case {
    const char* name;
    const char* input;
    const char* error;
  };
  // Paths start at $ and list positions count from 0, so the third tag is $.tags[2]. A null under
  // call_id counts as present: it is an error of its own, not a missing field. SECRET marks values
  // that must not leak into a message.
  const Case cases[] = {
      {"not an object", R"(["SECRET"])", "$: expected an object, found a list"},
      {"missing id", R"({"title":"SECRET"})", "$.call_id: missing"},
      {"null id", R"({"call_id":null})", "$.call_id: expected a value, found null"},
      {"id of another type", R"({"id":12345})", "$.id: expected a string, found a number"},
      {"fractional count", R"({"id":"J","attempts":2.5})", "$.attempts: expected a whole number in range"},
      {"huge count", R"({"id":"J","attempts":1e300})", "$.attempts: expected a whole number in range"},
      {"count past int64", R"({"id":"J","attempts":18446744073709551615})",
       "$.attempts: expected a whole number in range"},
      {"tag of another type", R"({"id":"J","tags":["a","b",{"SECRET":1}]})",
       "$.tags[2]: expected a string, found an object"},
      {"tags not a list", R"({"id":"J","tags":"SECRET"})", "$.tags: expected a list, found a string"},
      {"owner without a name", R"({"id":"J","owner":{}})", "$.owner.name: missing"},
      {"helper of another type", R"({"id":"J","helpers":[{"name":"A"},{"name":7}]})",
       "$.helpers[1].name: expected a string, found a number"},
      {"cost not a number", R"({"id":"J","cost":"SECRET"})", "$.cost: expected a number, found a string"},
  };
  for (const Case& c : cases) {
    const json input = json::parse(c.input);
    try {
      (void)JsonReader(input).get<Job>();
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const JsonDecodeError& error) {
      EXPECT_EQ(std::string(error.what()), c.error) << c.name;
      // Kept apart from the comparison above so that a message quoting the value still fails if
      // someone copies it into the table.
      EXPECT_EQ(std::string(error.what()).find("SECRET"), std::string::npos) << c.name;
    }
  }
}

TEST(JsonReader, IntegersFitTheirTypeOrFail) {
  struct Case {
    json value;
    bool fitsInt32;
    bool fitsUint8;
  };
  // Whole-valued doubles are accepted when they fit, as 2147483647.0 is, while 2147483648 is one
  // past int32. 255 and 256 sit on either side of the uint8 end, and true is not read as 1.
  const Case cases[] = {
      {json(0), true, true},
      {json(255), true, true},
      {json(256), true, false},
      {json(-1), true, false},
      {json(2147483647), true, false},
      {json(2147483648LL), false, false},
      {json(2147483647.0), true, false},
      {json(-2147483648.0), true, false},
      {json(1e10), false, false},
      {json(std::numeric_limits<double>::quiet_NaN()), false, false},
      {json(true), false, false},
  };
  for (const Case& c : cases) {
    const JsonReader reader(c.value);
    if (c.fitsInt32) {
      EXPECT_NO_THROW((void)reader.get<std::int32_t>()) << c.value.dump();
    } else {
      EXPECT_THROW((void)reader.get<std::int32_t>(), JsonDecodeError) << c.value.dump();
    }
    if (c.fitsUint8) {
      EXPECT_NO_THROW((void)reader.get<std::uint8_t>()) << c.value.dump();
    } else {
      EXPECT_THROW((void)reader.get<std::uint8_t>(), JsonDecodeError) << c.value.dump();
    }
  }
  // This is 2^53 + 1, which a double cannot hold: a detour through double would give
  // 9007199254740992. The double below, 9.3e18, lies past the int64 maximum of about 9.22e18.
  EXPECT_EQ(JsonReader(json(9007199254740993ULL)).get<std::uint64_t>(), 9007199254740993ULL);
  EXPECT_THROW((void)JsonReader(json(9.3e18)).get<std::int64_t>(), JsonDecodeError);
}

TEST(JsonReader, AContractErrorOfARecordPassesThroughUnchanged) {
  struct Strict {
    static Strict fromJson(const JsonReader& in) {
      if (in.required<std::string>("state") != "ready") throw std::logic_error("The record is not ready");
      return {};
    }
  };
  const json input = json::parse(R"({"items":[{"state":"waiting"}]})");
  // The logic_error is thrown while list element 0 is being read and has to come out through both
  // the list and the field that holds it.
  EXPECT_THROW((void)JsonReader(input).required<std::vector<Strict>>("items"), std::logic_error);
}

TEST(SaturatedInteger, ReadsEveryNumberIntoTheTypeWithoutWrapping) {
  constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
  constexpr int kIntMax = std::numeric_limits<int>::max();
  constexpr int kIntMin = std::numeric_limits<int>::min();
  struct Case {
    const char* text;
    std::optional<int> asInt;
    std::optional<std::int64_t> asInt64;
    std::optional<std::uint32_t> asUnsigned;
  };
  // Values past a type's range land on its nearest end and fractions are cut toward zero:
  // -3000000000 gives the int minimum and 0 as unsigned, -12.7 gives -12. Text, booleans and null
  // are not numbers and give nothing, even "12".
  const Case cases[] = {
      {"42", 42, 42, 42u},
      {"-7", -7, -7, 0u},
      {"3000000000", kIntMax, 3000000000, 3000000000u},
      {"-3000000000", kIntMin, -3000000000, 0u},
      {"18446744073709551615", kIntMax, kInt64Max, std::numeric_limits<std::uint32_t>::max()},
      {"-9223372036854775808", kIntMin, kInt64Min, 0u},
      {"-12.7", -12, -12, 0u},
      {"2147483647.9", kIntMax, 2147483647, 2147483647u},
      {"9.3e18", kIntMax, kInt64Max, std::numeric_limits<std::uint32_t>::max()},
      {"-1e300", kIntMin, kInt64Min, 0u},
      {"\"12\"", std::nullopt, std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each text is a bare scalar, so a nesting limit of 1 does not affect the result.
    const json value = parseJsonWithin(c.text, 1).value;
    EXPECT_EQ(saturatedInteger<int>(value), c.asInt) << c.text;
    EXPECT_EQ(saturatedInteger<std::int64_t>(value), c.asInt64) << c.text;
    EXPECT_EQ(saturatedInteger<std::uint32_t>(value), c.asUnsigned) << c.text;
  }
}

// The refusing form: what lies past the type's range gives nothing instead of the nearest end.
TEST(TruncatedInRange, CutsTowardZeroAndRefusesWhatLiesPastTheRange) {
  constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* text;
    std::optional<int> asInt;
    std::optional<std::int64_t> asInt64;
    std::optional<std::uint32_t> asUnsigned;
  };
  // The fraction goes before the range is checked. So -0.5 becomes 0 and fits even the unsigned
  // type, and 2147483647.9 fits int, while -7 gives nothing as unsigned. -9223372036854775808.0 is
  // exactly the int64 minimum and representable as a double, so it is accepted.
  const Case cases[] = {
      {"42", 42, 42, 42u},
      {"-7", -7, -7, std::nullopt},
      {"3000000000", std::nullopt, 3000000000, 3000000000u},
      {"18446744073709551615", std::nullopt, std::nullopt, std::nullopt},
      {"-9223372036854775808", std::nullopt, kInt64Min, std::nullopt},
      {"-12.7", -12, -12, std::nullopt},
      {"-0.5", 0, 0, 0u},
      {"2147483647.9", 2147483647, 2147483647, 2147483647u},
      {"9.3e18", std::nullopt, std::nullopt, std::nullopt},
      {"-9223372036854775808.0", std::nullopt, kInt64Min, std::nullopt},
      {"\"12\"", std::nullopt, std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const json value = parseJsonWithin(c.text, 1).value;
    EXPECT_EQ(truncatedInRange<int>(value), c.asInt) << c.text;
    EXPECT_EQ(truncatedInRange<std::int64_t>(value), c.asInt64) << c.text;
    EXPECT_EQ(truncatedInRange<std::uint32_t>(value), c.asUnsigned) << c.text;
  }
}

TEST(BoundedParse, StopsAtTheNestingLimitAndTellsItApartFromMalformedText) {
  struct Case {
    const char* name;
    std::string text;
    JsonParseOutcome outcome;
  };
  // Each object or list counts as one level, an empty one included: {"a":[{"b":[]}]} opens four
  // and fails the limit of 3. The 200,000-level text must end with the same outcome as one level
  // too many, and a number no double can hold counts as malformed.
  const Case cases[] = {
      {"three levels within three", R"({"a":[{"b":1}]})", JsonParseOutcome::parsed},
      {"four levels past three", R"({"a":[{"b":[]}]})", JsonParseOutcome::tooDeep},
      {"a scalar", "42", JsonParseOutcome::parsed},
      {"not JSON", "{\"a\":", JsonParseOutcome::malformed},
      {"a number past double", "{\"a\":1e400}", JsonParseOutcome::malformed},
      {"200,000 levels", std::string(200000, '[') + std::string(200000, ']'), JsonParseOutcome::tooDeep},
  };
  for (const Case& c : cases) {
    const BoundedJson<> read = parseJsonWithin(c.text, 3);
    EXPECT_EQ(read.outcome, c.outcome) << c.name;
    if (read.outcome != JsonParseOutcome::parsed) {
      // A refused text leaves no partial document behind; callers see null.
      EXPECT_TRUE(read.value.is_null()) << c.name;
    }
  }
  // ordered_json keeps the keys as written, so b comes first; plain json sorts its keys and would
  // give a.
  EXPECT_EQ(parseJsonWithin<nlohmann::ordered_json>(R"({"b":1,"a":2})", 4).value.begin().key(), "b");
}

// The bounded reader builds the very document a plain parse builds, for either kind of JSON.
TEST(BoundedParse, BuildsWhatAPlainParseBuilds) {
  // Each row nests four levels (list, object, list, object), within the limit of 8 used below, and
  // 2000 of them make a long text.
  std::string rows = "[";
  for (int i = 0; i < 2000; ++i)
    rows += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"n":[1,{"x":null}]})";
  rows += "]";
  // The repeated key, the surrogate pair and the integers at the ends of uint64 and int64 are
  // where two parsers easily part; whatever the plain parse makes of them is the expected result.
  const std::string texts[] = {
      R"({"a":1,"a":2})",
      R"({"z":{"y":[true,false,null,-0.5,18446744073709551615,-9223372036854775808,"\u00e9\ud83d\ude00"]},"b":{}})",
      R"([[],{},[[]],"x"])",
      "  \"text\"  ",
      rows,
  };
  for (const std::string& text : texts) {
    const BoundedJson<> read = parseJsonWithin(text, 8);
    ASSERT_EQ(read.outcome, JsonParseOutcome::parsed) << text.substr(0, 60);
    EXPECT_EQ(read.value, json::parse(text)) << text.substr(0, 60);
    // Key order takes part in the equality of ordered_json, so this also catches keys delivered
    // out of order.
    const BoundedJson<nlohmann::ordered_json> ordered = parseJsonWithin<nlohmann::ordered_json>(text, 8);
    EXPECT_EQ(ordered.value, nlohmann::ordered_json::parse(text)) << text.substr(0, 60);
  }
  // In turn: empty text, a trailing comma, a missing colon, text after the end, an unknown escape
  // and a byte that is not UTF-8.
  for (const char* malformed : {"", "[1,]", "{\"a\" 1}", "[1] 2", "\"\\x\"", "\xff"}) {
    EXPECT_EQ(parseJsonWithin(malformed, 8).outcome, JsonParseOutcome::malformed) << malformed;
  }
}

}  // namespace
}  // namespace velmora::engine
