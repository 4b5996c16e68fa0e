// The stack: go, push, pop, replace, pop-or-go, extras kept with their pages, results for pushers, the
// location listener and the root navigator's dialogs, with the guard a dialog holding edits sets.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/spawn.h"
#include "engine/router/router.h"
#include "tests/engine/router/app_like_routes.h"
#include "tests/engine/router/awaited_result.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using router_test::AppLikeRoutes;
using router_test::await;
using router_test::Awaited;
using router_test::settle;

// Drives a Router over the routes of AppLikeRoutes with no view attached and reads location(),
// stack() and state() back after each step. Stack changes are checked at once, while results reach
// their pushers through the main loop, so those tests start the wait with await, act on the
// router, and then call settle or drain the loop. Dialogs share the same way back: a pop is
// offered to them before it reaches the pages. The fixture is declared ahead of each router, so
// its signals outlive the router that was configured from it.
TEST(RouterNavigation, ExtrasStayWithTheirPagesAndPopRestoresThem) {
  AppLikeRoutes app;
  Router router(app.config());
  router.go("/dashboard", 1);
  router.push("/jobs/7", std::string("job extra"));
  router.push("/sms/5", 3.5);
  // The type asked for must be the type that was passed: 3.5 is stored as a double, and a request
  // for another type would give a null pointer.
  EXPECT_EQ(*router.state().extraAs<double>(), 3.5);
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(router.location(), "/jobs/7");
  EXPECT_EQ(*router.state().extraAs<std::string>(), "job extra");
  EXPECT_TRUE(router.pop());
  EXPECT_EQ(*router.state().extraAs<int>(), 1);
  // Two pops have taken the stack from three pages to one, and that last page can neither be
  // popped nor change the location.
  EXPECT_FALSE(router.canPop());
  EXPECT_FALSE(router.pop()) << "the last page stays";
  EXPECT_EQ(router.location(), "/dashboard");
}

TEST(RouterNavigation, ReplaceAndRemoveChangeOnlyTheirPage) {
  AppLikeRoutes app;
  Router router(app.config("/dashboard"));
  // The key is kept because remove() finds a page by its key, wherever it lies in the stack.
  const std::string jobKey = router.push("/jobs/7");
  router.push("/sms/1");
  // Only the top page is exchanged, so the stack reads /dashboard, /jobs/7, /sms/2 and still has
  // three pages.
  router.replace("/sms/2", std::string("two"));
  ASSERT_EQ(router.stack().size(), 3u);
  EXPECT_EQ(router.location(), "/sms/2");
  EXPECT_EQ(*router.state().extraAs<std::string>(), "two");
  EXPECT_TRUE(router.remove(jobKey));
  ASSERT_EQ(router.stack().size(), 2u);
  EXPECT_EQ(router.stack()[0].state.location(), "/dashboard");
  // A key is spent once its page has gone: a second removal finds nothing and reports false.
  EXPECT_FALSE(router.remove(jobKey));
  // This takes /dashboard from the bottom, so stack()[0] on the next line is already another page,
  // /sms/2, and being the last one it is refused.
  EXPECT_TRUE(router.remove(router.stack()[0].pageKey()));
  EXPECT_FALSE(router.remove(router.stack()[0].pageKey())) << "the last page stays";
}

TEST(RouterNavigation, PopOrGoPopsWhenItCanAndOtherwiseGoesToTheFallback) {
  AppLikeRoutes app;
  Router router(app.config("/jobs/7"));
  ASSERT_EQ(router.stack().size(), 2u) << "a deep link has its parent below it";
  // There is a page below, so this is a plain pop to /jobs and the fallback is ignored. The second
  // call finds /jobs alone and goes to the fallback, which replaces it rather than stacking on it.
  router.popOrGo("/dashboard");
  EXPECT_EQ(router.location(), "/jobs");
  router.popOrGo("/dashboard");
  EXPECT_EQ(router.location(), "/dashboard");
  EXPECT_EQ(router.stack().size(), 1u);
}

TEST(RouterNavigation, PushForResultGivesThePoppedValueOfItsType) {
  struct ResultCase {
    const char* name;
    // Runs with /legal/consent on top of /dashboard, and has to end with /dashboard showing again.
    std::function<void(Router&)> close;
    // The optional keeps an answer of false apart from no answer: the pop-or-go case expects
    // false, the case with a string expects nullopt.
    std::optional<bool> expected;
  };
  const std::vector<ResultCase> cases = {
      {"popped with a value", [](Router& r) { r.pop(true); }, true},
      {"popped without a value", [](Router& r) { r.pop(); }, std::nullopt},
      {"popped with a value of another type", [](Router& r) { r.pop(std::string("yes")); }, std::nullopt},
      {"pop-or-go with a value", [](Router& r) { r.popOrGo("/build", false); }, false},
      {"replaced, then the replacement popped",
       [](Router& r) {
         // The pending result passes to the replacement, so popping that page with true still
         // answers the pusher of the page it replaced.
         r.replace("/legal/consent?step=2");
         r.pop(true);
       },
       true},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppLikeRoutes app;
    Router router(app.config("/dashboard"));
    auto awaited = await(router.pushForResult<bool>("/legal/consent"));
    EXPECT_EQ(router.location(), "/legal/consent") << "the push happens at once, before any await";
    // Draining first shows that the task is really waiting for its page, and is not merely
    // unfinished because the loop has had no turn.
    velmora::testing::drainMainLoop();
    EXPECT_FALSE(awaited->done);
    c.close(router);
    EXPECT_FALSE(awaited->done) << "the pusher resumes from the main loop, not inside the pop";
    ASSERT_TRUE(settle(awaited));
    EXPECT_EQ(awaited->value, c.expected);
    EXPECT_EQ(router.location(), "/dashboard");
  }
}

// Whatever takes a pushed page off the stack, its pusher hears nullopt and never hangs.
TEST(RouterNavigation, APendingResultCompletesWhenItsPageIsRemoved) {
  struct RemovalCase {
    const char* name;
    std::function<void(Router&, AppLikeRoutes&, const std::string& key)> removeIt;
  };
  const std::vector<RemovalCase> cases = {
      {"go elsewhere", [](Router& r, AppLikeRoutes&, const std::string&) { r.go("/phone"); }},
      {"removed by key",
       [](Router& r, AppLikeRoutes&, const std::string& key) { EXPECT_TRUE(r.remove(key)); }},
      {"a refresh redirects it away",
       [](Router&, AppLikeRoutes& app, const std::string&) {
         // Changing the session does nothing until the signal makes the router run its redirects
         // again, which then no longer let /jobs/1 stay.
         app.present = false;
         app.sessionChanged.emit();
       }},
      {"a page beneath it popped past",
       [](Router& r, AppLikeRoutes&, const std::string&) {
         // The first pop takes /sms/1 and the second takes the awaited /jobs/1, without a value.
         r.pop();
         r.pop();
       }},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    AppLikeRoutes app;
    app.present = true;
    Router router(app.config("/dashboard"));
    auto awaited = await(router.pushForResult<int>("/jobs/1"));
    // Read before /sms/1 is pushed, since back() would name that page afterwards.
    const std::string key = router.stack().back().pageKey();
    router.push("/sms/1");
    c.removeIt(router, app, key);
    ASSERT_TRUE(settle(awaited));
    EXPECT_EQ(awaited->value, std::nullopt);
  }
  // The last way to lose a page is the end of the router itself. The awaited record is declared
  // outside the block so that it can still be read after the router is gone.
  AppLikeRoutes app;
  std::shared_ptr<Awaited<int>> awaited;
  {
    Router router(app.config("/dashboard"));
    awaited = await(router.pushForResult<int>("/jobs/1"));
  }
  ASSERT_TRUE(settle(awaited)) << "the router going completes what is pending";
  EXPECT_EQ(awaited->value, std::nullopt);
}

// A refresh that keeps the pushed page where it is must not lose its result.
TEST(RouterNavigation, APendingResultSurvivesARefreshThatKeepsItsPage) {
  AppLikeRoutes app;
  app.present = true;
  Router router(app.config("/dashboard"));
  auto awaited = await(router.pushForResult<int>("/legal/consent"));
  const std::string key = router.stack().back().pageKey();
  // Nothing has changed yet, so this refresh keeps both pages; the next one, signed out, drops the
  // lower page only.
  app.gateChanged.emit();
  app.present = false;
  app.sessionChanged.emit();  // the dashboard beneath goes; the public consent page stays on top
  ASSERT_EQ(router.stack().back().pageKey(), key);
  velmora::testing::drainMainLoop();
  EXPECT_FALSE(awaited->done);
  // The replacement inherits the pending result. The refused pop after it must not deliver its 7,
  // and the later pop closes the page pushed above, so neither completes the wait.
  router.replace("/legal/consent?accepted=1");
  EXPECT_FALSE(router.pop(7)) << "the only page cannot be popped";
  router.push("/legal/consent?again=1");
  router.pop();
  velmora::testing::drainMainLoop();
  EXPECT_FALSE(awaited->done);
  // The last page cannot be removed, so a second one is needed before the awaited page at the
  // bottom can go.
  router.push("/splash");
  router.remove(router.stack().front().pageKey());
  ASSERT_TRUE(settle(awaited));
  EXPECT_EQ(awaited->value, std::nullopt) << "removed without a value at last";
}

TEST(RouterNavigation, AResultAwaitedByAGoneOwnerIsDropped) {
  AppLikeRoutes app;
  Router router(app.config("/dashboard"));
  // Shared rather than a plain local, so that the use count can show at the end whether the
  // coroutine frame still holds a copy.
  auto reached = std::make_shared<bool>(false);
  {
    AliveToken owner;
    // The task and the flag are passed as parameters because those live in the coroutine frame;
    // captures would live in the lambda object, which is gone after this statement.
    spawn(
        [](Task<std::optional<int>> result, std::shared_ptr<bool> flag) -> Task<void> {
          (void)co_await std::move(result);
          *flag = true;
        }(router.pushForResult<int>("/jobs/1"), reached),
        owner, "gone-owner");
  }
  // The owner ended with the block, so the value has nobody to resume and the flag must stay
  // false.
  router.pop(5);
  velmora::testing::drainMainLoop();
  EXPECT_FALSE(*reached);
  EXPECT_EQ(reached.use_count(), 1) << "the torn-down coroutine released its frame";
}

// Listeners may navigate; every listener hears the locations in the order they were reached and ends on the
// newest.
TEST(RouterNavigation, LocationListenersHearEachChangeInOrder) {
  AppLikeRoutes app;
  Router router(app.config("/dashboard"));
  std::vector<std::string> first, second;
  Subscription a = router.locationChanges().listen([&](const std::string& location) {
    first.push_back(location);
    // Navigates from inside a notification. /permissions redirects to /onboarding/outcomes, so the
    // first listener hears that and calls go("/phone") before the second listener has heard
    // anything.
    if (location == "/permissions" || location == "/onboarding/outcomes") router.go("/phone");
  });
  Subscription b = router.locationChanges().listen([&](const std::string& l) { second.push_back(l); });
  router.go("/dashboard");
  EXPECT_TRUE(first.empty()) << "the same location is no change";
  router.go("/permissions");
  EXPECT_EQ(router.location(), "/phone");
  EXPECT_EQ(first, (std::vector<std::string>{"/onboarding/outcomes", "/phone"}));
  EXPECT_EQ(second, (std::vector<std::string>{"/onboarding/outcomes", "/phone"}))
      << "the navigation made by the first listener reaches the second after the location it came from";
}

TEST(RootNavigator, DialogsGiveTheirResultsAndSitAboveThePages) {
  AppLikeRoutes app;
  Router router(app.config("/dashboard"));
  RootNavigator& root = router.rootNavigator();
  // No view builds these dialogs, so an empty factory is enough and several dialogs can share it.
  auto content = std::make_shared<DialogFactory>();
  int changes = 0;
  Subscription counting = root.changes().listen([&] { ++changes; });

  // The two dialogs await different types, so an answer given to the wrong one would arrive as
  // nullopt.
  auto first = await(root.showDialog<int>(content));
  auto second = await(root.showDialog<std::string>(content));
  ASSERT_EQ(root.dialogs().size(), 2u);
  EXPECT_TRUE(router.canPop()) << "an open dialog can be popped even on the only page";
  EXPECT_TRUE(router.pop(std::string("newest first")));
  ASSERT_TRUE(settle(second));
  EXPECT_EQ(second->value, "newest first");
  EXPECT_TRUE(root.close(root.dialogs().front().id, 42));
  ASSERT_TRUE(settle(first));
  EXPECT_EQ(first->value, 42);
  EXPECT_FALSE(root.close(1));
  EXPECT_EQ(router.location(), "/dashboard");
  // Two dialogs opened and two closed make four changes; the close that found no dialog adds none.
  EXPECT_EQ(changes, 4);

  auto unanswered = await(root.showDialog<int>(content));
  auto wrongType = await(root.showDialog<int>(content));
  // The pop reaches the newest dialog, whose int cannot be made from a string, so it ends with
  // nullopt. closeAll() then ends the older one without a value.
  root.pop(std::string("not an int"));
  root.closeAll();
  ASSERT_TRUE(settle(unanswered));
  ASSERT_TRUE(settle(wrongType));
  EXPECT_EQ(unanswered->value, std::nullopt);
  EXPECT_EQ(wrongType->value, std::nullopt);
}

TEST(RootNavigator, EveryDismissalOfAGuardedDialogAsksItsGuardAndAResultDoesNot) {
  AppLikeRoutes app;
  struct Way {
    const char* name;
    // The id matters to dismiss() alone; Back and a location change reach the dialog through the
    // router.
    std::function<void(Router&, std::uint64_t)> dismiss;
  };
  const Way ways[] = {
      {"dismiss (Escape, the barrier, a close button)",
       [](Router& router, std::uint64_t id) { router.rootNavigator().dismiss(id); }},
      {"Back", [](Router& router, std::uint64_t) { EXPECT_TRUE(router.pop()); }},
      {"a location change", [](Router& router, std::uint64_t) { router.go("/phone"); }},
  };
  for (const Way& way : ways) {
    for (const bool allowed : {true, false}) {
      SCOPED_TRACE(std::string(way.name) + (allowed ? ", allowed" : ", refused"));
      Router router(app.config("/dashboard"));
      RootNavigator& root = router.rootNavigator();
      auto sheet = await(root.showDialog<int>(std::make_shared<DialogFactory>()));
      const std::uint64_t id = root.dialogs().back().id;
      int asked = 0;
      root.setDismissGuard(id, [&] {
        ++asked;
        return allowed;
      });
      // For Back, pop() reports true whether the guard allows or refuses, because the request was
      // handled by the dialog either way.
      way.dismiss(router, id);
      EXPECT_EQ(asked, 1);
      EXPECT_EQ(root.dialogs().empty(), allowed);
      if (allowed) {
        ASSERT_TRUE(settle(sheet));
        EXPECT_EQ(sheet->value, std::nullopt);
        continue;
      }
      // A refusal holds the dialog, not the page: go("/phone") still lands on /phone with the
      // dialog open above it.
      EXPECT_EQ(router.location(), std::string(way.name) == "a location change" ? "/phone" : "/dashboard")
          << "a refused Back is spent on the dialog";
      EXPECT_TRUE(root.close(id, 7)) << "a result closes it without asking";
      ASSERT_TRUE(settle(sheet));
      EXPECT_EQ(sheet->value, 7);
      EXPECT_EQ(asked, 1);
    }
  }
  // Without a guard a location change leaves a dialog where it is.
  Router router(app.config("/dashboard"));
  auto plain = await(router.rootNavigator().showDialog<int>(std::make_shared<DialogFactory>()));
  router.go("/phone");
  EXPECT_EQ(router.rootNavigator().dialogs().size(), 1u);
}

}  // namespace
}  // namespace velmora::engine
