/*
 * Runs a table of strings through urlLaunchRefusal, which gives a reason or nothing, and
 * isLaunchableUrl, which gives a bool. Both must reach the same verdict on a row, so a policy
 * change that affects just one of them fails here. A second test checks what a reason says.
 */
#include "engine/platform/url_launch_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::engine::platform {
namespace {

struct Case {
  std::string url;
  bool launchable;
};

TEST(UrlLaunchPolicy, onlyWebAndMailLinksMayBeOpened) {
  // In the row with an embedded NUL, the explicit length 25 keeps what follows it: 19 bytes of
  // address, 1 for the NUL and 5 for the rest. Built from the bare literal, the string would stop
  // at 19 bytes and be an ordinary web link.
  const std::vector<Case> cases = {
      {"https://velmora.app/pricing", true},
      {"http://127.0.0.1:8080/callback?code=1", true},
      {"HTTPS://VELMORA.APP/", true},
      {"Http://example.com", true},
      {"https://example.com/a%20b#frag", true},
      {"mailto:support@velmora.app", true},
      {"mailto:?subject=Call&body=Summary", true},
      {"MAILTO:support@velmora.app?subject=Hi%20there", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"ftp://example.com/file", false},
      {"velmora://app/settings", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"vbscript:msgbox", false},
      {"x-scheme-handler:anything", false},
      {"", false},
      {"https", false},
      {"https:", false},
      {"https://", false},
      {"https:///path-only", false},
      {"mailto:", false},
      {"//example.com/no-scheme", false},
      {"example.com", false},
      {"not a url", false},
      {"https://exa mple.com", false},
      {" https://example.com", false},
      {"https://example.com\n", false},
      {std::string("https://example.com\0.evil", 25), false},
      {"https://example.com/%zz", false},
      {"h ttps://example.com", false},
      {"https://[::1", false},
      {"\xff\xfe", false},
  };
  for (const auto& c : cases) {
    auto refusal = urlLaunchRefusal(c.url);
    EXPECT_EQ(!refusal.has_value(), c.launchable)
        << "\"" << c.url << "\": " << refusal.value_or("launchable");
    EXPECT_EQ(isLaunchableUrl(c.url), c.launchable) << c.url;
    if (refusal) {
      EXPECT_FALSE(refusal->empty());
    }
  }
}

TEST(UrlLaunchPolicy, aRefusedSchemeIsNamedInTheReason) {
  auto refusal = urlLaunchRefusal("file:///tmp/x");
  ASSERT_TRUE(refusal);
  // The quotes are part of the search, so a reason that merely mentions a file does not pass.
  EXPECT_NE(refusal->find("\"file\""), std::string::npos) << *refusal;
}

}  // namespace
}  // namespace velmora::engine::platform
