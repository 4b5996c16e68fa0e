/*
 * Checks that a build and a version text become one header value such as 2.4.1+317, and that the
 * header is attached only while such a value is set.
 */
#include "clientcore/core/api/client_version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora {
namespace {

TEST(ClientVersionHeaderValue, acceptsOnlyThreeNumericComponents) {
  struct Case {
    const char* build;
    const char* version;
    std::optional<std::string> expected;
  };
  // The largest accepted component is 4294967295. One more voids the whole value when it stands in
  // the version, but in the build it only drops the suffix, as the non-numeric build beta does.
  const Case cases[] = {
      {"317", "2.4.1", "2.4.1+317"},         {"", "  2.4.1 \t", "2.4.1"},
      {" 12 ", "2.4.1", "2.4.1+12"},         {"beta", "2.4.1", "2.4.1"},
      {"4294967296", "2.4.1", "2.4.1"},      {"1", "2.4", std::nullopt},
      {"1", "2.4.1.0", std::nullopt},        {"1", "1.0.12345678901", std::nullopt},
      {"1", "1.0.4294967296", std::nullopt}, {"1", "1.0.4294967295", "1.0.4294967295+1"},
      {"1", "1..0", std::nullopt},           {"1", "1.0.-1", std::nullopt},
      {"1", "1.0.1a", std::nullopt},         {"1", "", std::nullopt},
      {"1", "1.0.\xd9\xa3", std::nullopt},  // an Arabic-Indic digit is not an ASCII digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clientVersionHeaderValue(c.build, c.version), c.expected) << c.version << " / " << c.build;
  }
}

TEST(ClientVersion, attachesTheHeaderOnlyWhenAValueIsSet) {
  // The value is static and shared by the whole process, so the test clears it first and again at
  // the end.
  ClientVersion::set(std::nullopt);
  engine::http::Headers headers;
  ClientVersion::attach(headers);
  EXPECT_FALSE(headers.contains("X-Velmora-Client-Version"));

  ClientVersion::set(clientVersionHeaderValue("7", "1.2.3"));
  ClientVersion::attach(headers);
  EXPECT_EQ(headers.get("x-velmora-client-version"), "1.2.3+7");
  ClientVersion::set(std::nullopt);
}

}  // namespace
}  // namespace velmora
