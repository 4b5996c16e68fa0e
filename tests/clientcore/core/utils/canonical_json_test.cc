/*
 * Pins the exact text that canonicalJson and compactJson write, together with the UTF-16 length
 * and order of strings. Most checks run a table of inputs against whole expected strings, so a
 * change in spacing, escaping, member order or number form shows up as a failure. Written text is
 * also parsed again, to show that the value survives and that a second pass changes nothing.
 * Values without a JSON form must end in an ArgumentError.
 */
#include "clientcore/core/utils/canonical_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/utf16_text.h"

namespace velmora::utils {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(Utf16Text, lengthInCodeUnits) {
  struct Case {
    std::string text;
    // No value means that the text is not valid UTF-8, which is distinct from the length 0 of an
    // empty text.
    std::optional<std::size_t> units;
  };
  for (const Case& c : std::vector<Case>{
           {"", 0},
           {"a", 1},
           {std::string("a\0b", 3), 3},
           {"\xc3\xa9", 1},                     // é
           {"\xe2\x82\xac", 1},                 // €
           {"\xef\xbf\xbf", 1},                 // U+FFFF
           {"\xf0\x9f\x98\x80", 2},             // 😀, a surrogate pair
           {"\xf4\x8f\xbf\xbf", 2},             // U+10FFFF
           {"\xc0\x80", std::nullopt},          // an overlong NUL
           {"\xe0\x80\xaf", std::nullopt},      // an overlong "/"
           {"\xed\xa0\x80", std::nullopt},      // a surrogate written as a character
           {"\xf4\x90\x80\x80", std::nullopt},  // past U+10FFFF
           {"\xe2\x82", std::nullopt},          // cut short
           {"\x80", std::nullopt},
           {"a\xff", std::nullopt},
       }) {
    // A character up to U+FFFF counts as one unit and a higher one as two: U+1F600 is D83D DE00.
    // One bad byte spoils the whole text, so "a\xff" has no length, not 1.
    EXPECT_EQ(utf16Length(c.text), c.units) << testing::PrintToString(c.text);
  }
}

TEST(Utf16Text, ordersAsUtf16CodeUnits) {
  // In ascending UTF-16 order; a character outside the Basic Multilingual Plane (a surrogate pair) sorts
  // before U+E000..U+FFFF, although its UTF-8 bytes sort after them.
  const std::vector<std::string> ascending{"",
                                           std::string("\0", 1),
                                           "A",
                                           "a",
                                           std::string("a\0", 2),
                                           "ab",
                                           "\xc3\xa9",          // é U+00E9
                                           "\xed\x9f\xbf",      // U+D7FF
                                           "\xf0\x90\x80\x80",  // U+10000
                                           "\xf0\x9d\x92\x9c",  // 𝒜 U+1D49C
                                           "\xf0\x9f\x98\x80",  // 😀 U+1F600
                                           "\xf4\x8f\xbf\xbf",  // U+10FFFF
                                           "\xee\x80\x80",      // U+E000
                                           "\xef\xbd\x9a",      // ｚ U+FF5A
                                           "\xef\xbf\xbf",      // U+FFFF
                                           "\x80",              // malformed bytes last
                                           "\xff"};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      // Every pair is compared in both directions, and a string with itself. U+10000 starts with
      // the unit D800 and so comes before U+E000, though its first UTF-8 byte F0 is above EE. The
      // two malformed strings must still differ from each other, or distinct names could compare
      // as equal.
      const int order = compareUtf16(ascending[i], ascending[j]);
      EXPECT_EQ(order < 0, i < j) << i << " " << j;
      EXPECT_EQ(order == 0, i == j) << i << " " << j;
    }
  }
}

TEST(CanonicalJson, sortsMembersByUtf16CodeUnits) {
  json value = json::parse(R"({"b":1,"a":[true,null,{"z":"x","y":0}],"\ue000":"pua","\ud83d\ude00":"emoji",
      "\uff5a":"fw z","\ud835\udc9c":"script A","":"empty","A":-5,"\u00e9":"e acute","ab":1,"a\u0000":2})");
  // The same text that a UTF-16 sort of the member names gives (computed once with Python, sorting by the
  // names' UTF-16-BE bytes).
  const std::string expected =
      "{\"\":\"empty\",\"A\":-5,\"a\":[true,null,{\"y\":0,\"z\":\"x\"}],\"a\\u0000\":2,\"ab\":1,\"b\":1,"
      "\"\xc3\xa9\":\"e acute\",\"\xf0\x9d\x92\x9c\":\"script A\",\"\xf0\x9f\x98\x80\":\"emoji\","
      "\"\xee\x80\x80\":\"pua\",\"\xef\xbd\x9a\":\"fw z\"}";
  EXPECT_EQ(canonicalJson(value), expected);
  // dump() lists the members in byte order and ordered_json keeps them so, which puts U+E000 ahead
  // of U+1F600. The writer must therefore sort by itself and not lean on the container's order.
  EXPECT_EQ(canonicalJson(ordered_json::parse(value.dump())), expected);
  // nlohmann's own order is that of the UTF-8 bytes: the point of this writer.
  EXPECT_NE(value.dump(), expected);
}

TEST(CanonicalJson, keepsTheHeldOrderWhenAsked) {
  ordered_json record;
  record["country"] = "DE";
  record["values"] =
      ordered_json::array({ordered_json{{"requirement_id", "r1"}, {"field_value", "Ä Straße"}}});
  // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
  // and the "e" of "Straße" would become part of it.
  EXPECT_EQ(
      compactJson(record),
      "{\"country\":\"DE\",\"values\":[{\"requirement_id\":\"r1\",\"field_value\":\"\xc3\x84 Stra\xc3\x9f"
      "e\"}]}");
  // The same record, now sorted at each depth: field_value moves ahead of requirement_id, while
  // country and values already stand in order.
  EXPECT_EQ(canonicalJson(record),
            "{\"country\":\"DE\",\"values\":[{\"field_value\":\"\xc3\x84 Stra\xc3\x9f"
            "e\",\"requirement_id\":\"r1\"}]}");
}

TEST(CanonicalJson, escapesOnlyWhatJsonRequires) {
  struct Case {
    std::string text;
    std::string written;
  };
  for (const Case& c : std::vector<Case>{
           {"plain", R"("plain")"},
           {"say \"hi\"", R"("say \"hi\"")"},
           {"a\\b", R"("a\\b")"},
           {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
           {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
           {"\x7f", "\"\x7f\""},
           {"a/b", R"("a/b")"},
           {"\xe2\x80\xa8 \xc3\xa9 \xf0\x9f\x98\x80", "\"\xe2\x80\xa8 \xc3\xa9 \xf0\x9f\x98\x80\""},
       }) {
    EXPECT_EQ(canonicalJson(json(c.text)), c.written) << c.written;
    EXPECT_EQ(json::parse(canonicalJson(json(c.text))), json(c.text)) << c.written;
  }
}

TEST(CanonicalJson, writesNumbersInTheFormTheyHave) {
  struct Case {
    json value;
    std::string written;
  };
  // A float keeps a mark of its type, so 5.0 does not shrink to 5. The spelling of the input is
  // not kept: 1E2 comes out as 100.0. An integer too big for 64 bits is already a double once
  // parsed, hence the rounded 1.2345678901234568e+22.
  for (const Case& c : std::vector<Case>{
           {json(0), "0"},
           {json(-1), "-1"},
           {json(9007199254740991), "9007199254740991"},
           {json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
           {json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
           {json(5.0), "5.0"},
           {json(-0.0), "-0.0"},
           {json(0.1), "0.1"},
           {json(1e21), "1e+21"},
           {json::parse("1E2"), "100.0"},
           {json::parse("12345678901234567890123"), "1.2345678901234568e+22"},
       }) {
    EXPECT_EQ(canonicalJson(c.value), c.written) << c.written;
    const json back = json::parse(canonicalJson(c.value));
    // Needed beside the equality check, because nlohmann treats 5 and 5.0 as equal. Likewise -0.0
    // equals 0.0, so only the text comparison above notices a lost sign.
    EXPECT_EQ(back.is_number_integer(), c.value.is_number_integer()) << c.written;
    EXPECT_EQ(back, c.value) << c.written;
  }
}

TEST(CanonicalJson, refusesWhatJsonCannotCarry) {
  json deep = json::array();
  // Wraps an array that already exists, so the result is one level deeper than
  // kMaxCanonicalJsonDepth.
  for (int i = 0; i < kMaxCanonicalJsonDepth; ++i) deep = json::array({std::move(deep)});
  // NaN and the infinities have no JSON spelling, and nlohmann's own dump() would turn them into
  // null. One infinity sits inside an array and one malformed string is a member name, so nested
  // values and names must be checked as well.
  for (const json& value : std::vector<json>{
           json(std::numeric_limits<double>::quiet_NaN()),
           json(std::numeric_limits<double>::infinity()),
           json::array({-std::numeric_limits<double>::infinity()}),
           json("\xff"),
           json{{"\xc0\x80", 1}},
           json::binary({1, 2, 3}),
           deep,
       }) {
    EXPECT_THROW(canonicalJson(value), ArgumentError);
  }
  json limit = json::array();
  // Starts at 1, so the nesting is exactly the allowed depth and must still be written.
  for (int i = 1; i < kMaxCanonicalJsonDepth; ++i) limit = json::array({std::move(limit)});
  // Each level adds one "[" and one "]": three levels would give "[[[]]]", 6 characters.
  EXPECT_EQ(canonicalJson(limit).size(), 2u * kMaxCanonicalJsonDepth);
}

TEST(CanonicalJson, readsBackToTheSameValueAndText) {
  for (const char* text :
       {R"({"z":{"b":[1,2.5,"x"],"a":null},"y":false})", "[]", "{}", R"("")", "-12",
        R"({"job":{"targets":[{"phone":"+4930123456","name":"Zoë"}],"max_attempts":3}})"}) {
    const json value = json::parse(text);
    const std::string written = canonicalJson(value);
    // Equality of json objects does not depend on the order of members in the text, so the first
    // input may come back sorted, with "y" before "z", and still match.
    EXPECT_EQ(json::parse(written), value) << text;
    // Writing canonical text again must give the same bytes.
    EXPECT_EQ(canonicalJson(json::parse(written)), written) << text;
  }
}

}  // namespace
}  // namespace velmora::utils
