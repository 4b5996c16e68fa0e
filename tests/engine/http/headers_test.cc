// Headers and URLs: case-insensitive names, values that cannot smuggle header lines, and encoding that keeps
// outside values from becoming URL structure.
#include "engine/http/headers.h"

#include <gtest/gtest.h>

#include "engine/http/http_request.h"
#include "engine/http/uri_encoding.h"

namespace velmora::engine::http {
namespace {

TEST(Headers, namesAreComparedWithoutCase) {
  Headers headers;
  headers.add("Set-Cookie", "a=1");
  headers.add("set-cookie", "b=2");
  headers.set("content-type", "text/plain");
  headers.set("Content-Type", "application/json");
  EXPECT_EQ(headers.get("CONTENT-TYPE"), "application/json");
  EXPECT_EQ(headers.getAll("SET-COOKIE"), (std::vector<std::string>{"a=1", "b=2"}));
  // Two cookies, since add keeps earlier fields of the name, and one content type, since the
  // second set replaced the first despite the different case.
  EXPECT_EQ(headers.size(), 3u);
  headers.remove("SET-cookie");
  EXPECT_FALSE(headers.contains("set-cookie"));
  EXPECT_FALSE(headers.get("X-Missing"));
  // In place: the first value of the name, or null.
  headers.add("X-Twice", "1");
  headers.add("x-twice", "2");
  ASSERT_NE(headers.find("X-TWICE"), nullptr);
  EXPECT_EQ(*headers.find("X-TWICE"), "1");
  EXPECT_EQ(headers.find("X-Missing"), nullptr);
  // A value handed over replaces every field of its name in the place of the first.
  headers.set("x-twice", std::string("3"));
  EXPECT_EQ(headers.getAll("X-Twice"), std::vector<std::string>{"3"});

  // merge replaces a field of the same name, whatever its case, and leaves the others alone: the
  // locale becomes "fr", Accept stays.
  Headers defaults{{"Accept", "*/*"}, {"X-App-Locale", "de"}};
  defaults.merge(Headers{{"x-app-locale", "fr"}});
  EXPECT_EQ(defaults.getAll("X-App-Locale"), std::vector<std::string>{"fr"});
  EXPECT_EQ(defaults.get("accept"), "*/*");
}

TEST(Headers, refusesNamesAndValuesThatWouldBreakTheHead) {
  // A CR LF in a value would end its header line and make "X-Evil: 1" a header of its own; a space
  // or colon in a name would blur where the name ends. The NUL value is given its length, 3, as
  // the literal would otherwise stop after the "a".
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"X-Token", "abc\r\nX-Evil: 1"},
      {"X-Token", "abc\n"},
      {"X-Token", std::string("a\0b", 3)},
      {"Bad Name", "v"},
      {"Bad:Name", "v"},
      {"", "v"},
      {"X-\xc3\xa9", "v"},
      {"X-Token\r\nX-Evil", "v"},
  };
  for (const auto& [name, value] : bad) {
    Headers headers;
    EXPECT_THROW(headers.set(name, value), std::invalid_argument) << name;
    EXPECT_THROW(headers.add(name, value), std::invalid_argument) << name;
    EXPECT_THROW(headers.set(name, std::string(value)), std::invalid_argument) << name;  // moved in
    // A refused call must leave nothing behind, not even the name with an empty value.
    EXPECT_TRUE(headers.empty());
  }
  Headers fine;
  // Bytes beyond ASCII are allowed in a value, though the list above refuses them in a name.
  fine.set("X-Unicode-Value", "J\xc3\xbcrgen");
  EXPECT_EQ(fine.get("x-unicode-value"), "J\xc3\xbcrgen");
}

TEST(UriEncoding, outsideValuesStayData) {
  struct Case {
    std::string segment;
    std::string encoded;
  };
  // Dots are kept inside longer text but encoded when they are the whole segment, where "." and
  // ".." would mean a step in the path. The percent sign is encoded too, so "%2F" becomes "%252F"
  // and one decoding gives back the original text, not a slash.
  const std::vector<Case> cases = {
      {"abc-._~", "abc-._~"},
      {"a/b", "a%2Fb"},
      {"..", "%2E%2E"},
      {".", "%2E"},
      {"a?b#c", "a%3Fb%23c"},
      {"a b", "a%20b"},
      {"J\xc3\xbc", "J%C3%BC"},
      {"%2F", "%252F"},
      {"", ""},
      {"a&b=c", "a%26b%3Dc"},
  };
  for (const Case& c : cases) EXPECT_EQ(encodePathSegment(c.segment), c.encoded) << c.segment;
  // Order and repeated names are kept. A literal plus becomes %2B because form decoding would read
  // it as a space.
  EXPECT_EQ(encodeQuery({{"b", "2"}, {"a", "x y&z"}, {"a", "+"}}), "b=2&a=x%20y%26z&a=%2B");
}

TEST(UriEncoding, aNulByteNeverCutsAValueShort) {
  using namespace std::string_literals;
  // A path segment with a NUL is refused whole; everything after the NUL would otherwise be lost or, for a
  // server that stops at "%00", become path of its own.
  for (const std::string& segment : {"J-42\0/../admin"s, "\0"s, "a\0"s}) {
    // The s suffix keeps the NUL and what follows it in the string. On failure the size is
    // printed, as the text itself holds a NUL.
    EXPECT_THROW(encodePathSegment(segment), std::invalid_argument) << segment.size();
  }
  struct Case {
    QueryParameters query;
    std::string encoded;
  };
  // A query, unlike a path segment, accepts a NUL and writes it as %00. The "&" behind it becomes
  // %26, so "admin=1" stays part of the value of q.
  const std::vector<Case> cases = {
      {{{"q", "a\0&admin=1"s}}, "q=a%00%26admin%3D1"},
      {{{"\0x"s, "v"}}, "%00x=v"},
      {{{"q", "\0"s}, {"r", "1"}}, "q=%00&r=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(encodeQuery(c.query), c.encoded);
}

TEST(HttpRequestUrl, joinsBaseAndPathWithOneSlashAndAppendsTheQuery) {
  struct Case {
    std::string base;
    std::string path;
    QueryParameters query;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"http://h/api/v1", "/me", {}, "http://h/api/v1/me"},
      {"http://h/api/v1/", "/me", {}, "http://h/api/v1/me"},
      {"http://h/api/v1", "me", {}, "http://h/api/v1/me"},
      {"http://h/api/v1", "", {}, "http://h/api/v1"},
      {"http://h/api/v1", "https://other/x", {}, "https://other/x"},
      {"https://api.example.com/api/v1",
       "HTTPS://cdn.example.com/x.png",
       {},
       "HTTPS://cdn.example.com/x.png"},
      {"http://h/api/v1", "Http://other/x", {}, "Http://other/x"},
      {"http://h/api/v1", "httpx://other", {}, "http://h/api/v1/httpx://other"},
      {"http://h", "HTTPS://cdn/x", {{"s", "1"}}, "HTTPS://cdn/x?s=1"},
      {"http://h", "/s", {{"q", "1"}, {"r", "a b"}}, "http://h/s?q=1&r=a%20b"},
      {"http://h", "/s?fixed=1", {{"q", "2"}}, "http://h/s?fixed=1&q=2"},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.baseUrl = c.base;
    request.path = c.path;
    request.query = c.query;
    EXPECT_EQ(request.url(), c.url);
  }
}

}  // namespace
}  // namespace velmora::engine::http
