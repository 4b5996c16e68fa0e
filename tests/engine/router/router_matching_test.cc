// Matching, parameters, shells, hostile locations and the checks of the table.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/router/router.h"
#include "tests/engine/router/app_like_routes.h"

namespace velmora::engine {
namespace {

using router_test::AppLikeRoutes;

std::string repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Takes matchedLocation, which carries no query: for /jobs/J-42/attempts/3?view=full the last
// entry is /jobs/J-42/attempts/3, while location() keeps the query.
std::vector<std::string> matchedLocations(const Router& router) {
  std::vector<std::string> out;
  for (const StackEntry& entry : router.stack()) out.push_back(entry.state.matchedLocation);
  return out;
}

// go() lays one page for each matched level, so this three-level location gives three pages, each
// with its own route pattern and parameters.
TEST(RouterMatching, GoGivesTheMatchedChainWithItsParameters) {
  AppLikeRoutes app;
  Router router(app.config());
  EXPECT_EQ(router.location(), "/splash");

  router.go("/jobs/J-42/attempts/3?view=full");
  EXPECT_EQ(matchedLocations(router),
            (std::vector<std::string>{"/jobs", "/jobs/J-42", "/jobs/J-42/attempts/3"}));
  const RouterState& state = router.state();
  EXPECT_EQ(state.fullPath, "/jobs/:id/attempts/:attempt");
  EXPECT_EQ(state.pathParameter("id"), "J-42");
  EXPECT_EQ(state.pathParameter("attempt"), "3");
  // A missing parameter reads as an empty string, just as an empty value would; looking in
  // pathParameters tells them apart, as is done for attempt below.
  EXPECT_EQ(state.pathParameter("missing"), "");
  EXPECT_EQ(state.queryParameter("view"), "full");
  EXPECT_EQ(state.location(), "/jobs/J-42/attempts/3?view=full");
  EXPECT_EQ(router.stack()[1].state.fullPath, "/jobs/:id");
  EXPECT_EQ(router.stack()[1].state.name, "job");
  // A parent page reads the parameters of its own location only: a screen that shows one thing or another by
  // a parameter must not take its child's.
  EXPECT_EQ(router.stack()[1].state.pathParameter("id"), "J-42");
  EXPECT_FALSE(router.stack()[1].state.pathParameters.contains("attempt"));
  EXPECT_TRUE(router.stack()[0].state.pathParameters.empty());
  EXPECT_TRUE(router.canPop());
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.location(), "/jobs/J-42") << "a parent page stands at its own location";
  EXPECT_EQ(router.state().matchedLocation, "/jobs/J-42");
}

TEST(RouterMatching, ShellRoutesEncloseTheirPages) {
  AppLikeRoutes app;
  Router router(app.config());
  router.go("/dashboard");
  ASSERT_EQ(router.stack().size(), 1u);
  ASSERT_EQ(router.stack()[0].shells.size(), 1u);
  EXPECT_EQ(router.stack()[0].shells[0]->frame, app.tabFrame);

  router.go("/build/ai_receptionist");
  EXPECT_EQ(router.state().fullPath, "/build/:capability");
  ASSERT_EQ(router.stack().size(), 2u);
  // The parent page is enclosed as well: both pages of the chain lie in the tab shell, and each
  // lists it once.
  for (const StackEntry& entry : router.stack()) {
    ASSERT_EQ(entry.shells.size(), 1u);
    EXPECT_EQ(entry.shells[0]->frame, app.tabFrame);
  }

  router.push("/jobs/7");
  EXPECT_TRUE(router.stack().back().shells.empty()) << "a page outside the shell covers it";
  router.go("/login");
  ASSERT_EQ(router.stack().back().shells.size(), 1u);
  EXPECT_EQ(router.stack().back().shells[0]->frame, app.authFrame);
}

// A row either fills error and leaves the rest empty, or leaves error empty and gives the pattern,
// one parameter and its decoded value. The loop chooses its checks by that.
struct HostileCase {
  const char* name;
  std::string location;
  // The expected state: an error whose message holds `error`, or the route pattern and parameter.
  std::string error;
  std::string fullPath = {};
  std::string parameter = {};
  std::string value = {};
};

// Locations from links and notifications: parameters are data, decoded once; nothing escapes its segment, and
// what cannot be shown ends on the error entry with a message that carries no raw control characters.
TEST(RouterMatching, HostileLocations) {
  // Length fails in two ways with two messages. A raw text over kMaxLength cannot be read at all;
  // 2800 times é is 5600 bytes and can be taken in, but needs 16800 once encoded and is reported
  // as too long. With 1300 the encoded text is 6 + 7800 = 7806 and fits. Raw dot segments are
  // resolved before matching, so /jobs/../sms/1 is an sms page, but %2E%2E remains a value of id.
  const std::vector<HostileCase> cases = {
      {"empty", "", "No route for the location \"/\""},
      {"encoded slash in a parameter", "/jobs/a%2Fb", "", "/jobs/:id", "id", "a/b"},
      {"encoded dot-dot in a parameter", "/jobs/%2E%2E", "", "/jobs/:id", "id", ".."},
      {"encoded path in a parameter", "/jobs/%2E%2E%2Fdashboard", "", "/jobs/:id", "id", "../dashboard"},
      {"dot-dot is resolved before matching", "/jobs/../sms/1", "", "/sms/:phone", "phone", "1"},
      {"dot-dot cannot leave the root", "/../../../sms/2", "", "/sms/:phone", "phone", "2"},
      {"double slashes", "//sms///3", "", "/sms/:phone", "phone", "3"},
      {"plus in a parameter", "/sms/%2B15550100", "", "/sms/:phone", "phone", "+15550100"},
      {"bidi control in a parameter", "/sms/%E2%80%AE1234", "", "/sms/:phone", "phone", "\u202E1234"},
      {"long parameter", "/jobs/" + std::string(5000, 'j'), "", "/jobs/:id", "id", std::string(5000, 'j')},
      {"too long", "/jobs/" + std::string(RouteLocation::kMaxLength, 'j'), "The location could not be read"},
      {"too long once encoded", "/jobs/" + repeat("\u00e9", 2800), "The location is too long"},
      {"long multi-byte parameter", "/jobs/" + repeat("\u00e9", 1300), "", "/jobs/:id", "id",
       repeat("\u00e9", 1300)},
      {"bad escape", "/jobs/%zz", "The location could not be read"},
      {"encoded NUL", "/jobs/%00", "The location could not be read"},
      {"unknown", "/nowhere", "No route for the location \"/nowhere\""},
      {"unknown with a bidi control", "/nowhere/\u202E", "No route for the location \"/nowhere/%E2%80%AE\""},
      {"too deep for the table", "/jobs/1/attempts/2/more", "No route"},
      {"case matters", "/JOBS/1", "No route"},
      {"a child pattern matches whole segments only", "/jobs/1/attempts", "No route"},
  };
  AppLikeRoutes app;
  // One router serves every row, so each row also checks that go() leaves nothing of the previous
  // one behind, such as its error entry.
  Router router(app.config());
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    router.go(c.location);
    const RouterState& state = router.state();
    if (!c.error.empty()) {
      ASSERT_TRUE(state.error.has_value());
      EXPECT_NE(state.error->find(c.error), std::string::npos) << *state.error;
      // The bidi control may appear in the message only as %E2%80%AE; raw, it could reorder the
      // text displayed around it.
      EXPECT_EQ(state.error->find("\u202E"), std::string::npos);
      // Some refused locations run to thousands of characters, and the message must stay short
      // even for those.
      EXPECT_LT(state.error->size(), 600u);
      EXPECT_EQ(router.stack().size(), 1u);
      // The error entry takes the place of the whole stack, so there is nothing to go back to.
      EXPECT_FALSE(router.canPop());
      continue;
    }
    ASSERT_FALSE(state.error.has_value()) << *state.error;
    EXPECT_EQ(state.fullPath, c.fullPath);
    EXPECT_EQ(state.pathParameter(c.parameter), c.value);
    // The stored location reads back to the same parameter: a refresh never re-interprets it as a path.
    router.refresh();
    EXPECT_EQ(router.state().pathParameter(c.parameter), c.value);
  }
}

// The parent pages of a chain stand at their own part of the location, read from its canonical text; a long
// location must neither throw out of go() there nor lose its parents on a refresh.
TEST(RouterMatching, LongNestedLocationsGiveTheWholeChainOrTheErrorEntry) {
  struct NestedCase {
    const char* name;
    std::string id;
    bool shown;
  };
  // The whole encoded text counts, with 6 characters for /jobs/ and 11 for /attempts/1. With 1300
  // times é that is 7800 + 17 = 7817 and fits; 1500 bidi controls take nine each, 13517 in all,
  // though their raw text is just 4517 bytes.
  const std::vector<NestedCase> cases = {
      {"within the limit once encoded", repeat("\u00e9", 1300), true},
      {"past the limit once encoded", repeat("\u00e9", 2800), false},
      {"bidi controls past the limit once encoded", repeat("\u202E", 1500), false},
  };
  for (const NestedCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppLikeRoutes app;
    Router router(app.config("/dashboard"));
    ASSERT_NO_THROW(router.go("/jobs/" + c.id + "/attempts/1"));
    if (!c.shown) {
      ASSERT_TRUE(router.state().error.has_value());
      EXPECT_NE(router.state().error->find("The location is too long"), std::string::npos)
          << *router.state().error;
      EXPECT_EQ(router.stack().size(), 1u);
      continue;
    }
    ASSERT_FALSE(router.state().error.has_value()) << *router.state().error;
    ASSERT_EQ(router.stack().size(), 3u);
    EXPECT_EQ(router.stack()[1].state.pathParameter("id"), c.id);
    // The parent ends after the id and leaves out /attempts/1, with the id in its canonical
    // encoding.
    EXPECT_EQ(router.stack()[1].state.location(), "/jobs/" + RouteLocation::encodeSegment(c.id));
    // Equal keys before and after show that the refresh kept the pages and did not build new ones
    // at the same locations.
    std::vector<std::string> keys;
    for (const StackEntry& entry : router.stack()) keys.push_back(entry.pageKey());
    router.refresh();
    std::vector<std::string> after;
    for (const StackEntry& entry : router.stack()) after.push_back(entry.pageKey());
    EXPECT_EQ(after, keys) << "a refresh keeps every page of the chain";
    EXPECT_TRUE(router.pop());
    EXPECT_EQ(router.state().pathParameter("id"), c.id);
  }
}

TEST(RouterMatching, NamedLocationsEncodeParametersAsOneSegment) {
  AppLikeRoutes app;
  Router router(app.config());
  // The slash, question mark and hash are encoded, since raw they would split the id into a second
  // segment, a query and a fragment. Going to the result must give the id back whole.
  const std::string location = router.namedLocation("job", {{"id", "a/b?c#d"}}, {{"tab", "1 2"}});
  EXPECT_EQ(location, "/jobs/a%2Fb%3Fc%23d?tab=1%202");
  router.go(location);
  EXPECT_EQ(router.state().pathParameter("id"), "a/b?c#d");
  EXPECT_EQ(router.state().queryParameter("tab"), "1 2");
  EXPECT_EQ(router.namedLocation("login"), "/login");
  // The job pattern needs an id, and without one there is no location to build, so the call
  // throws, as it does for an unknown name.
  EXPECT_THROW((void)router.namedLocation("job"), std::invalid_argument);
  EXPECT_THROW((void)router.namedLocation("nothing"), std::invalid_argument);
}

TEST(RouterMatching, MalformedTablesAreRefusedAtStart) {
  // One screen is shared by the rows, so that a route is not refused for lacking one; the row
  // about a route with neither screen nor redirect is the exception.
  auto screen = std::make_shared<ScreenFactory>();
  const std::vector<std::pair<const char*, std::vector<Route>>> cases = {
      {"relative top-level path", {GoRoute{.path = "jobs", .screen = screen}}},
      {"absolute child path",
       {GoRoute{.path = "/jobs", .screen = screen, .routes = {GoRoute{.path = "/x", .screen = screen}}}}},
      {"empty path", {GoRoute{.path = "", .screen = screen}}},
      {"query in a path", {GoRoute{.path = "/jobs?x", .screen = screen}}},
      {"unnamed parameter", {GoRoute{.path = "/jobs/:", .screen = screen}}},
      {"parameter named twice in a chain",
       {GoRoute{.path = "/a/:id", .screen = screen, .routes = {GoRoute{.path = "b/:id", .screen = screen}}}}},
      {"neither screen nor redirect", {GoRoute{.path = "/jobs"}}},
      {"name used twice",
       {GoRoute{.path = "/a", .name = "x", .screen = screen},
        GoRoute{.path = "/b", .name = "x", .screen = screen}}},
      {"empty shell", {ShellRoute{}}},
      {"shell beneath a GoRoute",
       {GoRoute{.path = "/a",
                .screen = screen,
                .routes = {ShellRoute{.routes = {GoRoute{.path = "/b", .screen = screen}}}}}}},
  };
  for (const auto& [name, routes] : cases) {
    SCOPED_TRACE(name);
    RouterConfig config;
    config.routes = routes;
    // The table is checked in the constructor, so a malformed one is refused before any
    // navigation. The config is moved into the router, which is why each row builds its own.
    EXPECT_THROW(Router router(std::move(config)), std::invalid_argument);
  }
}

}  // namespace
}  // namespace velmora::engine
