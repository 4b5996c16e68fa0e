#include "engine/router/route_location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::engine {
namespace {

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
    const RouteLocation again = RouteLocation::parse(parsed.toString());
    EXPECT_EQ(again.segments(), parsed.segments());
    EXPECT_EQ(again.query(), parsed.query());
    EXPECT_EQ(again.fragment(), parsed.fragment());
  }
}

TEST(RouteLocation, RefusesWhatCannotBeRead) {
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

}  // namespace
}  // namespace velmora::engine
