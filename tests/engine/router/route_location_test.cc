/*
 * Exercises RouteLocation with tables of texts run through parse() and toString(). Readable rows
 * compare the decoded parts and the canonical text, then parse that canonical text and expect the
 * same parts again, so encoding must undo decoding. Unreadable rows expect LocationError from
 * parse() itself, and the encoding functions are held to the same refusal for a NUL. The rows
 * share no state, as each builds its own RouteLocation.
 */
#include "engine/router/route_location.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine {
namespace {

// The segments, query and fragment hold decoded values, while canonical holds the encoded text
// that toString() must give.
struct ParseCase {
  const char* name;
  std::string input;
  std::string canonical;
  std::vector<std::string> segments;
  QueryParameters query = {};
  std::string fragment = {};
};

// Every readable location: its decoded parts, its canonical text, and that the canonical text reads back to
// the same parts (so a location stored and re-read by a refresh is the same location).
TEST(RouteLocation, ParsesNormalisesAndRoundTrips) {
  // A segment that is just .. gets its dots encoded, but ../admin becomes ..%2Fadmin, as the
  // encoded slash already keeps it from being a dot segment. In a query, parts that are empty or
  // have an empty key are dropped, and a bare key gains an equals sign: flag&&=dropped becomes
  // flag=.
  const std::vector<ParseCase> cases = {
      {"empty is the root", "", "/", {}},
      {"root", "/", "/", {}},
      {"no leading slash", "job/7", "/job/7", {"job", "7"}},
      {"double and trailing slashes", "//build//calling/", "/build/calling", {"build", "calling"}},
      {"dot segments", "/a/./b/../c", "/a/c", {"a", "c"}},
      {"dot-dot never climbs above the root", "/../../x", "/x", {"x"}},
      {"an encoded slash stays inside its segment", "/job/a%2Fb", "/job/a%2Fb", {"job", "a/b"}},
      {"an encoded dot-dot is data", "/job/%2E%2E", "/job/%2E%2E", {"job", ".."}},
      {"an encoded dot-dot with a slash is data",
       "/job/%2E%2E%2Fadmin",
       "/job/..%2Fadmin",
       {"job", "../admin"}},
      {"plus is literal in the path", "/sms/%2B15550100", "/sms/+15550100", {"sms", "+15550100"}},
      {"ordered query with repeats, plus as space, bare keys",
       "/p?tab=1&x=a%20b+c&tab=2&flag&&=dropped",
       "/p?tab=1&x=a%20b%20c&tab=2&flag=",
       {"p"},
       {{"tab", "1"}, {"x", "a b c"}, {"tab", "2"}, {"flag", ""}}},
      {"an encoded plus in the query",
       "/phone?sms=%2B1555",
       "/phone?sms=%2B1555",
       {"phone"},
       {{"sms", "+1555"}}},
      {"query structure characters are encoded back",
       "/p?k=a%26b%3Dc",
       "/p?k=a%26b%3Dc",
       {"p"},
       {{"k", "a&b=c"}}},
      {"fragment", "/p#top%20part", "/p#top%20part", {"p"}, {}, "top part"},
      {"bidi controls are encoded", "/sms/\u202Eevil", "/sms/%E2%80%AEevil", {"sms", "\u202Eevil"}},
      {"non-ASCII letters", "/sms/Jos%C3%A9", "/sms/Jos%C3%A9", {"sms", "Jos\u00e9"}},
      {"the longest allowed location",
       "/" + std::string(RouteLocation::kMaxLength - 1, 'a'),
       "/" + std::string(RouteLocation::kMaxLength - 1, 'a'),
       {std::string(RouteLocation::kMaxLength - 1, 'a')}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RouteLocation parsed = RouteLocation::parse(c.input);
    EXPECT_EQ(parsed.toString(), c.canonical);
    EXPECT_EQ(parsed.segments(), c.segments);
    EXPECT_EQ(parsed.query(), c.query);
    EXPECT_EQ(parsed.fragment(), c.fragment);
    // An encoded .. shows why this second reading matters: written back raw, /job/.. would resolve
    // to the root, and both segments would be lost.
    const RouteLocation again = RouteLocation::parse(parsed.toString());
    EXPECT_EQ(again.segments(), parsed.segments());
    EXPECT_EQ(again.query(), parsed.query());
    EXPECT_EQ(again.fragment(), parsed.fragment());
  }
}

TEST(RouteLocation, RefusesWhatCannotBeRead) {
  // The raw NUL row gives its length, 8, since a string built from the bare literal would end at
  // /job/a, which is readable. The too long row is one character longer than the longest location
  // accepted above.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"bad escape", "/job/%zz"},
      {"cut escape", "/job/%4"},
      {"encoded NUL", "/job/a%00b"},
      {"raw NUL", std::string("/job/a\0b", 8)},
      {"encoded invalid UTF-8", "/job/%FF"},
      {"raw invalid UTF-8", "/job/\xff"},
      {"bad escape in the query", "/p?x=%G1"},
      {"too long", "/" + std::string(RouteLocation::kMaxLength, 'a')},
  };
  for (const auto& [name, input] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW((void)RouteLocation::parse(input), LocationError);
  }
}

TEST(RouteLocation, RefusesToEncodeAValueWithANul) {
  using namespace std::string_literals;
  // The s suffix keeps the characters behind the NUL: this value has 14, where a string made from
  // the plain literal would have the 4 of J-42.
  EXPECT_THROW((void)RouteLocation::encodeSegment("J-42\0/../admin"s), LocationError);
  EXPECT_THROW((void)RouteLocation::encodeQueryComponent("a\0&admin=1"s), LocationError);
  EXPECT_THROW((void)RouteLocation({"job", "a\0b"s}, {}, "").toString(), LocationError);
  EXPECT_EQ(RouteLocation::encodeSegment("J-42/../admin"), "J-42%2F..%2Fadmin");
}

std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

struct RoundTripCase {
  const char* name;
  std::string input;
  bool accepted;
};

// Hostile locations are either refused or read back from their canonical text to the same location: the
// router stores the canonical text and reads it again on every refresh and for the parent pages of a chain.
TEST(RouteLocation, EveryAcceptedLocationReadsBackFromItsCanonicalText) {
  const std::string e = "\u00e9";  // two bytes, six once encoded
  // Two letters and 1365 times six encoded characters make 2 + 8190 = 8192, the limit, and the row
  // with /ab comes to 8193. The limit binds the raw text too: 2731 times %41 plus the slash is
  // 8194 and is refused, though its decoded form would need just 2732.
  const std::vector<RoundTripCase> cases = {
      {"a multi-byte segment whose canonical text is exactly the limit", "/a" + repeat(e, 1365), true},
      {"a multi-byte segment whose canonical text is one past the limit", "/ab" + repeat(e, 1365), false},
      {"a multi-byte segment three times the limit once encoded", "/item/" + repeat(e, 2800), false},
      {"four-byte letters in every part",
       "/\U0001F4DE/" + repeat("\U0001F600", 200) + "?q=" + repeat("\U0001F600", 200) + "#" +
           repeat("\U0001F600", 100),
       true},
      {"query spaces written as plus grow threefold", "/p?q=" + std::string(3000, '+'), false},
      {"percent escapes of every kind, lower case too", "/%41%62/%c3%a9%2f%3F%23%25?%26=%3D&a=%2B#%23%20",
       true},
      {"reserved characters in a segment", "/%21%24%26%27%28%29%2A%2B%2C%3B%3D%3A%40", true},
      {"bidi controls in the path, query and fragment", "/\u202Eabc\u202C/\u2066x\u2069?\u200F=\u200E#\u061C",
       true},
      {"bidi controls past the limit once encoded", "/" + repeat("\u202E", 2000), false},
      {"empty segments", "///a////b//", true},
      {"nothing but slashes, up to the limit", std::string(RouteLocation::kMaxLength, '/'), true},
      {"dot segments, raw and encoded", "/a/./../b/%2E/%2E%2E/..", true},
      {"empty query parts and keys", "/p?&&=x&k&=&k2=", true},
      {"raw NUL", std::string("/a\0b", 4), false},
      {"encoded NUL in the query", "/a?x=%00", false},
      {"encoded NUL in the fragment", "/a#%00", false},
      {"a text past the limit that would shrink once read", "/" + repeat("%41", 2731), false},
      {"a plain text past the limit", "/" + std::string(RouteLocation::kMaxLength, 'a'), false},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusal must come from parse() even when the input itself is short enough: 3000 plus
    // signs fit, but as %20 they take 9000 characters, and such a location could not be read back
    // later.
    if (!c.accepted) {
      EXPECT_THROW((void)RouteLocation::parse(c.input), LocationError);
      continue;
    }
    const RouteLocation parsed = RouteLocation::parse(c.input);
    const std::string canonical = parsed.toString();
    EXPECT_LE(canonical.size(), RouteLocation::kMaxLength);
    // Declared outside the macro, which runs its statement in a block of its own; a variable
    // declared there would be gone by the comparisons below.
    RouteLocation again;
    ASSERT_NO_THROW(again = RouteLocation::parse(canonical)) << canonical.substr(0, 80);
    EXPECT_EQ(again.segments(), parsed.segments());
    EXPECT_EQ(again.query(), parsed.query());
    EXPECT_EQ(again.fragment(), parsed.fragment());
    // Canonical text must be a fixed point, so that storing and reading it repeatedly never
    // changes it.
    EXPECT_EQ(again.toString(), canonical);
  }
}

}  // namespace
}  // namespace velmora::engine
