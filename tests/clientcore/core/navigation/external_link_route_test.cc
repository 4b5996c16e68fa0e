// Links from outside: the accepted sources, the known targets, the fallback for everything else of an
// accepted source, and hostile links (encoded slashes, dot segments, NUL, direction controls, bad escapes,
// over-long links, look-alike hosts) that must never open anything but a known location.
#include "clientcore/core/navigation/external_link_route.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/config/env.h"
#include "clientcore/core/models/numbers/number_purchase_ids.h"

namespace velmora {
namespace {

// The third state of the session, before it is known whether the user is signed in. Links whose
// answer depends on the session yield nothing in this state, so that they can be asked again
// later.
constexpr std::optional<bool> kUnknown = std::nullopt;

// An empty `expected` means that no location is opened, either because the source is not accepted
// or because the session is not yet known.
struct LinkCase {
  std::string link;
  std::optional<bool> signedIn;
  std::optional<std::string> expected;
};

// Prints the session state with the link, since the same link appears with different states and
// different answers.
void check(const std::vector<LinkCase>& cases) {
  for (const LinkCase& c : cases) {
    const std::string signedIn = c.signedIn ? (*c.signedIn ? "signed in" : "signed out") : "unknown";
    EXPECT_EQ(externalLinkRoute(c.link, c.signedIn), c.expected) << c.link << " (" << signedIn << ")";
  }
}

// In these three helpers `rest` follows the host directly, with no slash added, so a case can also
// append a port, as in ":443/dashboard", or nothing at all.
std::string web(const std::string& rest) { return "https://" + Env::webAppHost() + rest; }
std::string devWeb(const std::string& rest) { return "https://" + Env::webAppDevHost() + rest; }
std::string app(const std::string& rest) { return "velmora://app" + rest; }

// A route in the fragment wins over the path, so "/dashboard?x=1#/phone" opens "/phone", while an
// empty fragment leaves the path in force. With the custom schemes the host is not compared and
// may be absent. Identifiers are decoded, checked and encoded again: "%2B15550100" comes back as
// "+15550100", but the blank of "Acme%20Co" stays "%20". A query is dropped where the target has
// no use for it.
TEST(ExternalLinkRoute, KnownLinksOpenTheirLocations) {
  check({
      {app("/conversation/abc_123"), true, "/conversation/abc_123"},
      {app("/conversation/a:b~c.d-e"), true, "/conversation/a:b~c.d-e"},
      {app("/job/J-42"), true, "/job/J-42"},
      {web("/#/job/J-42"), true, "/job/J-42"},
      {devWeb("/#/conversation/c1"), false, "/conversation/c1"},
      {web("/job/J-42"), true, "/job/J-42"},
      {"velmora-dev://anything/dashboard", true, "/dashboard"},
      {"velmora:/phone", true, "/phone"},
      {"velmora:phone", true, "/phone"},
      {"VELMORA://APP/actions", true, "/actions"},
      {"HTTPS://" + Env::webAppHost() + "/dashboard", true, "/dashboard"},
      {web(":443/dashboard"), true, "/dashboard"},
      {app("/dashboard?x=1#/phone"), true, "/phone"},
      {app("/dashboard#"), true, "/dashboard"},
      {app("/settings/billing?x=1"), true, "/settings/billing"},
      {app("/sms/%2B15550100"), true, "/sms/+15550100"},
      {app("/sms/Acme%20Co"), true, "/sms/Acme%20Co"},
      {app("/sms/+" + std::string(32, '5')), true, "/sms/+" + std::string(32, '5')},
      {app("/conversation/" + std::string(128, 'c')), true, "/conversation/" + std::string(128, 'c')},
      {app("/login"), false, "/login"},
      {app("/signup"), false, "/signup"},
  });
  // Each of these targets is tried as an app path when signed in and as a web fragment while the
  // session is unknown. Both give the same location, so a known target does not have to wait for
  // the session.
  for (const char* direct : {"/dashboard", "/actions", "/phone", "/settings/security", "/settings/devices",
                             "/settings/passkeys", "/settings/mfa", "/settings/developer",
                             "/settings/billing", "/settings/integrations", "/settings/restore"}) {
    check({{app(direct), true, direct}, {web("/#" + std::string(direct)), kUnknown, direct}});
  }
}

// A bad parameter costs only itself, not the link: tab 9 is out of range and opens plain
// "/profile", and an unusable purchase keeps "?tab=2". Values are read after decoding, so "%2B3"
// is "+3" and selects tab 3, and of a repeated tab the last one counts. A purchase is kept only
// together with tab 2, in either order of the parameters.
TEST(ExternalLinkRoute, TheProfileLinkChoosesItsTabAndKeepsOnlyAValidPurchase) {
  check({
      {app("/profile"), true, "/profile"},
      {app("/profile?tab=1"), true, "/profile?tab=1"},
      {app("/profile?tab=0"), true, "/profile?tab=0"},
      {app("/profile?tab=3"), true, "/profile?tab=3"},
      {app("/profile?tab=9"), true, "/profile"},
      {app("/profile?tab=-1"), true, "/profile"},
      {app("/profile?tab=x"), true, "/profile"},
      {app("/profile?tab=0x2"), true, "/profile"},
      {app("/profile?tab="), true, "/profile"},
      {app("/profile?tab=99999999999999999999"), true, "/profile"},
      {app("/profile?tab=%2B3"), true, "/profile?tab=3"},
      {app("/profile?tab=3&tab=1"), true, "/profile?tab=1"},
      {app("/profile?tab=2&purchase_id=ok_1"), true, numberPurchaseLocation("ok_1")},
      {app("/profile?purchase_id=ok_1&tab=2"), kUnknown, numberPurchaseLocation("ok_1")},
      {app("/profile?tab=2"), true, "/profile?tab=2"},
      {app("/profile?tab=2&purchase_id=bad%20id"), true, "/profile?tab=2"},
      {app("/profile?tab=2&purchase_id=a%2Fb"), true, "/profile?tab=2"},
      {app("/profile?tab=2&purchase_id=" + std::string(129, 'p')), true, "/profile?tab=2"},
      {app("/profile?tab=1&purchase_id=ok_1"), true, "/profile?tab=1"},
  });
}

// An accepted source with an unusable target opens "/build" instead of failing, but only once the
// session is known; until then the answer is empty. "/login" and "/signup" fall in here when the
// user is already signed in. Targets are compared exactly, so "/dashboard/" and "/Dashboard" are
// unknown, and "/job/create" is not taken as a job whose identifier is "create".
TEST(ExternalLinkRoute, UnknownOrMalformedLinksOfTheAppFallBackOnceTheSessionIsKnown) {
  check({
      {app("/conversation/.abc"), true, "/build"},
      {app("/conversation/a%20b"), true, "/build"},
      {app("/conversation/" + std::string(129, 'c')), true, "/build"},
      {app("/conversation"), true, "/build"},
      {app("/conversation/c1/more"), true, "/build"},
      {web("/#/job/create"), true, "/build"},
      {app("/job/create"), false, "/build"},
      {app("/sms/" + std::string(33, '5')), true, "/build"},
      {app("/sms/+" + std::string(33, '5')), true, "/build"},
      {app("/sms/%2B%2B1555"), true, "/build"},
      {app("/sms/-1555"), true, "/build"},
      {app("/login"), true, "/build"},
      {app("/login"), kUnknown, std::nullopt},
      {app("/signup"), true, "/build"},
      {app("/unknown"), true, "/build"},
      {app("/unknown"), false, "/build"},
      {app("/unknown"), kUnknown, std::nullopt},
      {app("/dashboard/"), true, "/build"},
      {app("/build"), true, "/build"},
      {app("/settings"), true, "/build"},
      {app("/settings/notifications"), true, "/build"},
      {app("/Dashboard"), true, "/build"},
      {app("//elsewhere.example/dashboard"), true, "/build"},
      {app("#//elsewhere.example/dashboard"), true, "/build"},
  });
}

// Two reasons give an empty answer even when signed in. An accepted source may name no target, as
// with "/" or "/?tab=1", which is not an error and so gets no fallback. Or the source is not
// accepted, and then "/build" must not open either. The host has to match whole: a prefix, a
// suffix or a mention in the query does not count, and neither does plain http.
TEST(ExternalLinkRoute, LinksWithoutATargetOrFromElsewhereOpenNothing) {
  check({
      {app(""), true, std::nullopt},
      {app("/"), true, std::nullopt},
      {app("/?tab=1"), true, std::nullopt},
      {"velmora:", true, std::nullopt},
      {"https://elsewhere.example/dashboard", true, std::nullopt},
      {"https://elsewhere.example/#/dashboard", true, std::nullopt},
      {"http://" + Env::webAppHost() + "/dashboard", true, std::nullopt},
      {"https://" + Env::webAppHost() + "@elsewhere.example/dashboard", true, std::nullopt},
      // A backslash or user information: a browser would open another host than the one after "@".
      {"https://evil.example\\@" + Env::webAppHost() + "/dashboard", true, std::nullopt},
      {"https://evil.example\\\\@" + Env::webAppHost() + "/#/dashboard", true, std::nullopt},
      {"https://evil.example@" + Env::webAppHost() + "/dashboard", true, std::nullopt},
      {"https://user:pw@" + Env::webAppHost() + "/dashboard", true, std::nullopt},
      {"https://@" + Env::webAppHost() + "/dashboard", true, std::nullopt},
      {"https://" + Env::webAppHost() + "\\evil.example/dashboard", true, std::nullopt},
      {"https://" + Env::webAppHost() + ".elsewhere.example/dashboard", true, std::nullopt},
      {"https://x" + Env::webAppHost() + "/dashboard", true, std::nullopt},
      {"https://elsewhere.example/?next=" + Env::webAppHost(), true, std::nullopt},
      {web(":x/dashboard"), true, std::nullopt},
      {"https:/dashboard", true, std::nullopt},
      {"velmorax://app/dashboard", true, std::nullopt},
      {"javascript:alert(1)", true, std::nullopt},
      {"file:///etc/passwd", true, std::nullopt},
      {"mailto:ada@example.com", true, std::nullopt},
      {"/dashboard", true, std::nullopt},
      {"dashboard", true, std::nullopt},
      {":", true, std::nullopt},
      {"", true, std::nullopt},
      {"1velmora://app/dashboard", true, std::nullopt},
  });
}

// Checks run on the decoded segment, and decoding happens once. "a%2Fb" becomes "a/b", whose slash
// no identifier may hold; "%252Fsettings" becomes "%2Fsettings", whose percent sign is refused as
// well, so a second decoding further on has nothing to reveal. A broken escape such as "%4" or
// "%zz" spoils the whole link, even in the query of "/profile".
TEST(ExternalLinkRoute, HostileLinksNeverOpenALocationOutsideTheKnownOnes) {
  // Built with an explicit length, because a string made from the literal alone would end at the
  // NUL and be empty.
  const std::string nul("\0", 1);
  // The cases padded with kMaxLinkLength characters exceed the limit by their prefix alone. Their
  // source still decides the answer: the app's own links give "/build", or nothing while the
  // session is unknown, and a foreign host gives nothing. "/dashboard?pad=" would be a known
  // target if it were shorter.
  check({
      {app("/settings%2Fbilling"), true, "/build"},
      {app("/conversation/a%2Fb"), true, "/build"},
      {app("/conversation/a%2fsettings"), true, "/build"},
      {app("/conversation/.."), true, "/build"},
      {app("/conversation/../settings/billing"), true, "/build"},
      {app("/%2E%2E/settings/billing"), true, "/build"},
      {app("/job/./create"), true, "/build"},
      {app("/conversation/a%00b"), true, "/build"},
      {app("/conversation/a" + nul + "b"), true, "/build"},
      {app("/conversation/abc%E2%80%AE"), true, "/build"},
      {app("/conversation/abc\xE2\x80\xAE"), true, "/build"},
      {app("/sms/%E2%80%8F%2B1555"), true, "/build"},
      {app("/conversation/%zz"), true, "/build"},
      {app("/conversation/abc%"), true, "/build"},
      {app("/conversation/abc%4"), true, "/build"},
      {app("/profile?tab=%zz"), true, "/build"},
      {app("/conversation/a b"), true, "/build"},
      {app("/conversation/a\tb"), true, "/build"},
      {app("/conversation/a\nb"), true, "/build"},
      {app("/conversation/a\\b"), true, "/build"},
      {web("/conversation\\abc"), true, "/build"},
      {web("/#/settings\\billing"), true, "/build"},
      {app("/dashboard" + std::string(kMaxLinkLength, 'x')), true, "/build"},
      {app("/dashboard?pad=" + std::string(kMaxLinkLength, 'x')), kUnknown, std::nullopt},
      {"https://elsewhere.example/" + std::string(kMaxLinkLength, 'x'), true, std::nullopt},
      {app("/conversation/%252Fsettings"), true, "/build"},
  });
  // Whatever an identifier holds, the location gives it back as one segment of the route it names.
  EXPECT_EQ(externalLinkRoute(app("/conversation/%2525"), true), "/build")
      << "a percent sign is no identifier";
}

// Identifiers have 1 to 128 characters and may hold a dot but not start with one, which rules out
// "." and ".." as segments. Letters outside ASCII are refused.
TEST(ExternalLinkRoute, TheIdentifierAndSenderPatternsAreStrict) {
  EXPECT_TRUE(isLinkIdentifier("a"));
  EXPECT_TRUE(isLinkIdentifier("_:~-.x"));
  EXPECT_TRUE(isLinkIdentifier(std::string(128, 'a')));
  EXPECT_FALSE(isLinkIdentifier(std::string(129, 'a')));
  EXPECT_FALSE(isLinkIdentifier(""));
  EXPECT_FALSE(isLinkIdentifier(".a"));
  EXPECT_FALSE(isLinkIdentifier("a/b"));
  EXPECT_FALSE(isLinkIdentifier("é"));
  // A sender is an optional "+" followed by 1 to 32 characters. The plus is not counted, so 33
  // characters pass with it and fail without it. Blanks, dots and hyphens may stand inside but not
  // begin the text, and a plus is accepted only in front.
  EXPECT_TRUE(isLinkSmsSender("+15550100"));
  EXPECT_TRUE(isLinkSmsSender("Acme Co."));
  EXPECT_TRUE(isLinkSmsSender(std::string(32, '1')));
  EXPECT_TRUE(isLinkSmsSender("+" + std::string(32, '1')));
  EXPECT_FALSE(isLinkSmsSender(std::string(33, '1')));
  EXPECT_FALSE(isLinkSmsSender("+"));
  EXPECT_FALSE(isLinkSmsSender(" 1555"));
  EXPECT_FALSE(isLinkSmsSender("+-1555"));
  EXPECT_FALSE(isLinkSmsSender("1555+"));
}

}  // namespace
}  // namespace velmora
