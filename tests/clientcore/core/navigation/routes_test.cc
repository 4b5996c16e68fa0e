// The route constants: the location builders put every value into exactly one segment that a real router
// reads back as that value (hostile values among them), they give the same bytes as the hand-built locations
// they replaced, and the sections and the checks of the constants' texts hold their rules.
#include "clientcore/core/navigation/routes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/router/router.h"

namespace velmora {
namespace {

// Malformed texts are refused while the constant is compiled.
static_assert(route_text::wellFormedPath("/settings/mfa", false));
// The second argument says whether ':name' segments may appear: "/job/:id" holds with true here
// and is refused with false further down.
static_assert(route_text::wellFormedPath("/job/:id", true));
static_assert(route_text::wellFormedPath("/profile/select-number/requirements/:country", true));
// A path needs a leading slash and at least one segment, and no segment may be empty, which rules
// out the trailing and the doubled slash.
static_assert(!route_text::wellFormedPath("", false));
static_assert(!route_text::wellFormedPath("/", false));
static_assert(!route_text::wellFormedPath("login", false));
static_assert(!route_text::wellFormedPath("/login/", false));
static_assert(!route_text::wellFormedPath("//login", false));
static_assert(!route_text::wellFormedPath("/settings//mfa", false));
// '?' and '#' would end the path and begin a query or a fragment, so a path constant can't hold
// them; a space and bytes outside ASCII are refused as well.
static_assert(!route_text::wellFormedPath("/profile?tab=1", false));
static_assert(!route_text::wellFormedPath("/settings#top", false));
static_assert(!route_text::wellFormedPath("/a b", false));
static_assert(!route_text::wellFormedPath("/caf\xC3\xA9", false));
static_assert(!route_text::wellFormedPath("/job/:id", false));
// Even where parameters are allowed, the colon has to open its segment and a name has to follow:
// "/job/:" has no name, and "/job:id" and "/job/a:b" have the colon in the middle.
static_assert(!route_text::wellFormedPath("/job/:", true));
static_assert(!route_text::wellFormedPath("/job/:/x", true));
static_assert(!route_text::wellFormedPath("/job:id", true));
static_assert(!route_text::wellFormedPath("/job/a:b", true));

// Every pattern of the table with a router that has only its route.
struct PatternCase {
  const char* name;
  // The lambdas behind this field give the builders one common type, so a single loop can run them
  // all.
  std::function<std::string(std::string_view)> build;
  std::string_view pattern;
  // The parameter's name without its colon, as pathParameter() takes it.
  std::string parameter;
};

// Each pattern listed here has its one parameter in the last segment. The test below relies on
// that when it reads the value from segments().back(), so a pattern with a parameter elsewhere
// would need another check.
std::vector<PatternCase> patterns() {
  return {
      {"conversation", [](std::string_view v) { return routes::conversation(v); },
       routes::conversation.pattern(), "id"},
      {"job", [](std::string_view v) { return routes::job(v); }, routes::job.pattern(), "id"},
      {"sms", [](std::string_view v) { return routes::sms(v); }, routes::sms.pattern(), "phone"},
      {"inbound agent", [](std::string_view v) { return routes::inboundAgent(v); },
       routes::inboundAgent.pattern(), "id"},
      {"job template", [](std::string_view v) { return routes::jobTemplateEdit(v); },
       routes::jobTemplateEdit.pattern(), "id"},
      {"number requirements", [](std::string_view v) { return routes::numberRequirements(v); },
       routes::numberRequirements.pattern(), "country"},
      {"build capability", [](std::string_view v) { return routes::buildCapability(v); },
       routes::buildCapability.pattern(), "capability"},
  };
}

TEST(Routes, EveryValueBecomesOneSegmentThatTheRouterReadsBack) {
  // The list mixes separators, dot segments, percent signs, spaces and bytes outside ASCII. "%2F"
  // has to come back as those three characters and not as a slash, so a value must be decoded
  // exactly once. The literal before "evil" is split because a hex escape takes every hex digit
  // that follows, and 'e' is one.
  const std::vector<std::string> values = {
      "c1",
      "a/b",
      "../../settings",
      "..",
      ".",
      "%",
      "%2F",
      "50%",
      "?tab=1#top",
      "a&b=c",
      "+1 555 0100",
      " spaced ",
      "caf\xC3\xA9",
      "\xE9\x9B\xBB\xE8\xA9\xB1",
      "\xE2\x80\xAE"
      "evil",
      "a\\b",
      ";x=1",
      "~:@-._",
  };
  for (const PatternCase& c : patterns()) {
    SCOPED_TRACE(c.name);
    // The pattern itself gives the expected count: "/job/:id" has two segments, so "a/b" put in
    // without encoding would show up as three.
    const std::size_t segments = engine::RouteLocation::parse(c.pattern).segments().size();
    // With a single route in the table, a match can only come from this pattern. The initial
    // location is built with a plain value so that the router starts on a page it knows.
    engine::Router router(
        engine::RouterConfig{.routes = {engine::GoRoute{.path = std::string(c.pattern),
                                                        .screen = std::make_shared<engine::ScreenFactory>()}},
                             .initialLocation = c.build("start")});
    for (const std::string& value : values) {
      SCOPED_TRACE(value);
      const std::string location = c.build(value);
      const engine::RouteLocation read = engine::RouteLocation::parse(location);
      // This one is fatal because the check after it reads the last segment, which is the value
      // only when the count is right.
      ASSERT_EQ(read.segments().size(), segments);
      EXPECT_EQ(read.segments().back(), value);
      EXPECT_TRUE(read.query().empty());
      EXPECT_TRUE(read.fragment().empty());
      EXPECT_EQ(read.toString(), location) << "built in the router's own canonical form";
      router.go(location);
      // The error is checked first, since the pattern and the parameter below say something only
      // about a location that matched.
      ASSERT_FALSE(router.state().error.has_value()) << router.state().error.value_or("");
      // fullPath is the pattern with its ':name' and not the location that was opened.
      EXPECT_EQ(router.state().fullPath, c.pattern);
      EXPECT_EQ(router.state().pathParameter(c.parameter), value);
    }
  }
}

TEST(Routes, AValueThatNoLocationCanCarryIsRefused) {
  for (const PatternCase& c : patterns()) {
    SCOPED_TRACE(c.name);
    // The explicit length keeps the NUL inside the string; built from the literal alone, it would
    // end at the NUL and the builder would only see "a".
    EXPECT_THROW(c.build(std::string("a\0b", 3)), engine::LocationError)
        << "a NUL never cuts the value short";
    EXPECT_THROW(c.build(std::string(1, '\0')), engine::LocationError);
    EXPECT_THROW(c.build(""), engine::LocationError) << "an empty segment would name the parent";
  }
}

TEST(Routes, TheBuildersGiveTheBytesOfTheLocationsTheyReplaced) {
  // Both halves are strings, so the comparison is byte for byte. A '+' stays as it is in a path
  // segment but becomes %2B in a query, where a bare plus is commonly read as a space. "a&tab=x"
  // has its '&' and '=' encoded, so it can't add a second query parameter. An empty list of
  // parameters adds no '?'.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {routes::conversation("abc_123"), "/conversation/abc_123"},
      {routes::conversation("c:1~x.y"), "/conversation/c:1~x.y"},
      {routes::job("J-42"), "/job/J-42"},
      {routes::sms("+15550100"), "/sms/+15550100"},
      {routes::sms("Acme Co"), "/sms/Acme%20Co"},
      {routes::buildCapability("recruiting_outreach"), "/build/recruiting_outreach"},
      {routes::inboundAgent("a1"), "/inbound-agents/a1"},
      {routes::jobTemplateEdit("t1"), "/job-templates/edit/t1"},
      {routes::numberRequirements("US"), "/profile/select-number/requirements/US"},
      {routes::profileTab(0), "/profile?tab=0"},
      {routes::profileTab(3), "/profile?tab=3"},
      {routes::withQuery(routes::onboardingOutcomes, {{"edit", "1"}}), "/onboarding/outcomes?edit=1"},
      {routes::withQuery(routes::buildCapability("calling"), {{"notes", "1"}}), "/build/calling?notes=1"},
      {routes::withQuery(routes::phone, {{"sms", "+15550100"}}), "/phone?sms=%2B15550100"},
      {routes::withQuery(routes::phone, {{"sms", "a&tab=x"}}), "/phone?sms=a%26tab%3Dx"},
      {routes::withQuery(routes::phone, {{"sms", "x"}, {"tab", "messages"}}), "/phone?sms=x&tab=messages"},
      {routes::withQuery(routes::phone, {}), "/phone"},
      {routes::login, "/login"},
      {routes::settingsMfaSetup.str(), "/settings/mfa/setup"},
  };
  for (const auto& [built, expected] : cases) EXPECT_EQ(built, expected);
}

TEST(Routes, PathsCompareWithTextAndReadAsText) {
  const std::string path = "/settings/mfa";
  EXPECT_TRUE(path == routes::settingsMfa);
  EXPECT_TRUE(routes::settingsMfa == std::string_view("/settings/mfa"));
  EXPECT_FALSE(routes::settingsMfa == routes::settingsMfaSetup);
  // The comparison is exact: a trailing slash makes another path.
  EXPECT_FALSE(std::string("/settings/mfa/") == routes::settingsMfa);
  // These two lines compile only while the conversions to a view and to a string are implicit.
  const std::string_view view = routes::settingsMfa;
  const std::string text = routes::settingsMfa;
  EXPECT_EQ(view, text);
}

TEST(Routes, SectionsHoldThePathsBelowThemOnly) {
  struct Case {
    RouteSection section;
    std::string path;
    bool contains;
  };
  // A path is in a section when it starts with the section's text and a slash. "/legal/" therefore
  // counts although nothing follows, while "/legal" itself and "/legalese" don't.
  const std::vector<Case> cases = {
      {routes::legalPages, "/legal/consent", true},
      {routes::legalPages, "/legal/", true},
      {routes::legalPages, "/legal", false},
      {routes::legalPages, "/legalese", false},
      {routes::legalPages, "/settings/legal/x", false},
      {routes::settings.below(), "/settings/mfa/setup", true},
      {routes::settings.below(), "/settings", false},
      {routes::settings.below(), "/settingsx", false},
      {routes::job.section(), "/job/7", true},
      {routes::job.section(), "/job", false},
      {routes::job.section(), "/jobs", false},
      {routes::job.section(), "/job-templates/new", false},
      {routes::onboardingPages, "/onboarding/start", true},
      {routes::contactPages, "/contacts/edit", true},
      {routes::contactPages, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.section.contains(c.path), c.contains) << c.section.text() << " " << c.path;
  }
}

TEST(Routes, PatternsNameTheirStaticParts) {
  EXPECT_EQ(routes::conversation.prefix(), "/conversation/");
  EXPECT_EQ(routes::numberRequirements.prefix(), "/profile/select-number/requirements/");
  EXPECT_EQ(routes::sms.section().text(), "/sms");
  // A pattern's section equals the one its parent path gives, so either can be used for the same
  // check.
  EXPECT_EQ(routes::inboundAgent.section(), routes::inboundAgents.below());
  // The parent's text and the slash after it are cut off: "/build/:capability" relative to
  // "/build" leaves ":capability".
  EXPECT_EQ(routes::buildCapability.relativeTo(routes::build), ":capability");
  EXPECT_EQ(routes::numberRequirements.relativeTo(routes::profileSelectNumber), "requirements/:country");
  // A path that isn't a parent of the pattern is refused with an exception and not answered with a
  // wrong remainder.
  EXPECT_THROW((void)routes::job.relativeTo(routes::jobs), std::logic_error);
  EXPECT_THROW((void)routes::jobTemplateEdit.relativeTo(routes::jobTemplateNew), std::logic_error);
}

}  // namespace
}  // namespace velmora
