// Push-for-result on a router of the real rules: the value a pushed page closes with through the back action,
// nothing without one or of another type, the result kept across a refresh that keeps the page, and nothing
// when a redirect removes it.
#include "clientcore/core/navigation/route_result.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/navigation/back_navigation.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/navigation/navigation_test_routes.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

template <typename T>
struct Awaited {
  bool done = false;
  std::optional<T> value;
};

template <typename T>
std::shared_ptr<Awaited<T>> await(engine::Task<std::optional<T>> task) {
  auto out = std::make_shared<Awaited<T>>();
  engine::spawn(
      [](engine::Task<std::optional<T>> inner, std::shared_ptr<Awaited<T>> into) -> engine::Task<void> {
        into->value = co_await std::move(inner);
        into->done = true;
      }(std::move(task), out),
      "await-route-result");
  return out;
}

struct ResultCase {
  const char* name;
  // What happens to the pushed page, given the app and its context.
  std::function<void(navigation_test::NavigationRoutes&, engine::Router&, const RouteContext&)> meanwhile;
  std::optional<bool> expected;
  std::string lands;
};

TEST(RouteResult, APushedPageGivesItsResultExactlyWhenItShould) {
  const std::vector<ResultCase> cases = {
      {"closed with true",
       [](auto&, engine::Router&, const RouteContext& page) {
         BackNavigation::popOrGo(page, "/settings", true);
       },
       true, "/dashboard"},
      {"closed by the back button without a result",
       [](auto&, engine::Router&, const RouteContext& page) { BackNavigation::popOrGo(page); }, std::nullopt,
       "/dashboard"},
      {"closed with a result of another type",
       [](auto&, engine::Router&, const RouteContext& page) {
         BackNavigation::popOrGo(page, std::nullopt, std::string("true"));
       },
       std::nullopt, "/dashboard"},
      {"a refresh that keeps the page keeps its result",
       [](navigation_test::NavigationRoutes& app, engine::Router&, const RouteContext& page) {
         app.session.set(true);  // the session becomes known: every page is checked again, and stays
         BackNavigation::popOrGo(page, std::nullopt, false);
       },
       false, "/dashboard"},
      {"a redirect removes the page",
       [](navigation_test::NavigationRoutes& app, engine::Router&, const RouteContext&) {
         app.session.set(false);
       },
       std::nullopt, "/login"},
      {"a go() replaces the stack",
       [](auto&, engine::Router& router, const RouteContext&) { router.go("/phone"); }, std::nullopt,
       "/phone"},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    navigation_test::NavigationRoutes app;
    engine::Router router(app.config("/dashboard"));
    auto awaited = await(pushRouteForResult<bool>(router, "/legal/recording-responsibility"));
    ASSERT_EQ(router.location(), "/legal/recording-responsibility") << "pushed at once";
    const RouteContext page(router, router.state());
    c.meanwhile(app, router, page);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return awaited->done; }));
    EXPECT_EQ(awaited->value, c.expected);
    EXPECT_EQ(router.location(), c.lands);
  }
}

// The stack beneath the pushed page is rebuilt by a refresh (the private page below goes at sign-out) while
// the public page stays on top: its result still arrives.
TEST(RouteResult, TheResultSurvivesARefreshThatRebuildsTheStackBeneathThePage) {
  navigation_test::NavigationRoutes app;
  app.session.set(true);
  engine::Router router(app.config("/splash"));
  router.push("/dashboard");
  auto awaited = await(PushForResult::pushForResult<int>(RouteContext(router), "/legal/consent"));
  const RouteContext page(router, router.state());
  app.session.set(false);
  ASSERT_EQ(router.stack().size(), 2u) << "the dashboard went, the splash and the pushed page stayed";
  testing::drainMainLoop();
  EXPECT_FALSE(awaited->done);
  BackNavigation::popOrGo(page, std::nullopt, 8);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return awaited->done; }));
  EXPECT_EQ(awaited->value, 8);
  EXPECT_EQ(router.location(), "/splash");
}

}  // namespace
}  // namespace velmora
