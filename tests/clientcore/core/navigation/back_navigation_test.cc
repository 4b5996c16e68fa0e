// The back action: every rule of the fallback table, and popOrGo on a router with root pages, a sign-in
// shell, a shell with four branches and the root navigator's dialogs.
#include "clientcore/core/navigation/back_navigation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/navigation/app_navigation.h"
#include "clientcore/core/navigation/route_result.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/navigation/navigation_test_routes.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

// Numbers at the right mark where a rule of the table is first exercised; unnumbered rows below
// usually belong to the same rule. The last two rows return to rules 8 and 7, to show that a query
// or fragment is cut off before the path is compared.
TEST(BackNavigation, EveryPathFallsBackToItsFixedParent) {
  // Narrow rules have to win over wide ones: "/settings/mfa/setup" goes to "/settings/mfa", which
  // goes to "/settings/security", which goes to "/settings", and only a page without a rule of its
  // own takes the general "/settings/" parent. Some rules are exact and others need a further
  // segment: "/chat" has a parent but "/chat/" falls to "/build", while "/job/7" has one and
  // "/job" does not.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/signup", "/login"},                                  // 1
      {"/verify", "/login"},                                  // 2
      {"/forgot-password", "/login"},                         // 3
      {"/reset-password", "/login"},                          // 4
      {"/device-challenge", "/login"},                        // 5
      {"/mfa-verify", "/login"},                              // 6
      {"/settings", "/profile"},                              // 7
      {"/settings/billing", "/profile?tab=1"},                // 8
      {"/settings/mfa/setup", "/settings/mfa"},               // 9
      {"/settings/security/activity", "/settings/security"},  // 10
      {"/settings/change-password", "/settings/security"},    // 11
      {"/settings/change-email", "/settings/security"},
      {"/settings/confirm-email-change", "/settings/security"},
      {"/settings/passkeys", "/settings/security"},
      {"/settings/devices", "/settings/security"},
      {"/settings/developer", "/settings/security"},
      {"/settings/mfa", "/settings/security"},
      {"/settings/developer/new-key", "/settings/developer"},  // 12
      {"/settings/security", "/settings"},                     // 13
      {"/settings/notifications", "/settings"},
      {"/settings/", "/settings"},
      {"/profile/select-number", "/profile"},  // 14
      {"/contacts/add", "/phone"},             // 15
      {"/contacts/edit", "/phone"},
      {"/sms/%2B15550100", "/phone"},            // 16
      {"/jobs", "/build/recruiting_outreach"},   // 17
      {"/job/create", "/jobs"},                  // 18
      {"/job/7", "/jobs"},                       // 19
      {"/job-templates", "/jobs"},               // 20
      {"/job-templates/new", "/job-templates"},  // 21
      {"/job-templates/edit/t1", "/job-templates"},
      {"/actions/edit-categories", "/actions"},                  // 22
      {"/conversation/c1", "/dashboard"},                        // 23
      {"/chat", "/build/ai_assistant"},                          // 24
      {"/inbound-agents", "/build/ai_receptionist"},             // 25
      {"/inbound-agents/recording-optouts", "/inbound-agents"},  // 26
      {"/inbound-agents/a1", "/inbound-agents"},
      {"/inbound-agent-templates", "/inbound-agents"},  // 27
      {"/mcp-marketplace", "/settings/integrations"},   // 28
      {"/mcp-servers", "/settings/integrations"},       // 29
      {"/legal/consent", "/settings"},                  // 30
      {"/legal/job-calling", "/settings"},
      {"/onboarding/outcomes", "/profile"},  // 31
      {"/device-management", "/profile"},    // 32
      {"/dashboard", "/build"},              // 33
      {"/build/calling", "/build"},
      {"/login", "/build"},
      {"/profile/select-number/requirements/US", "/build"},
      {"/jobs/7", "/build"},
      {"/job", "/build"},
      {"/sms", "/build"},
      {"/settingsx", "/build"},
      {"/legal", "/build"},
      {"/onboarding", "/build"},
      {"/device-management/x", "/build"},
      {"/chat/", "/build"},
      {"/SETTINGS", "/build"},
      {"", "/build"},
      {"/", "/build"},
      {"/settings/billing?tab=2", "/profile?tab=1"},
      {"/settings#top", "/profile"},
  };
  for (const auto& [path, fallback] : cases) {
    EXPECT_EQ(defaultBackFallbackForPath(path), fallback) << path;
  }
}

// Tab 1 is also the answer for whatever no other tab claims, the empty path included, so the
// result is a valid index for each of these inputs. "/build" claims its subpaths but needs the
// slash, hence "/buildings" is 1. "/phone" and "/profile" are matched exactly after the query is
// removed, hence "/phone/x" is 1.
TEST(PrimaryTabs, EveryPathBelongsToOneOfTheFourTabs) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"/build", 0},
      {"/build/", 0},
      {"/build/sms", 0},
      {"/build/calling?notes=1", 0},
      {"/buildings", 1},
      {"/phone", 2},
      {"/phone?sms=%2B1555", 2},
      {"/phone/x", 1},
      {"/profile", 3},
      {"/profile?tab=2", 3},
      {"/profile/select-number", 1},
      {"/settings", 1},
      {"/dashboard", 1},
      {"/actions", 1},
      {"/calendar", 1},
      {"/", 1},
      {"", 1},
      {"/PHONE", 1},
      {"build", 1},
  };
  for (const auto& [path, tab] : cases) {
    EXPECT_EQ(primaryTabForPath(path), tab) << path;
  }
}

// Accepts one optional sign and then one to nine ASCII digits, with nothing before or after. Nine
// digits fit a 32-bit int whatever they are, so the length limit rules out overflow: 123456789 is
// read and 1234567890 is refused. An empty `{}` means no number. "-1" is parsed, so whether a
// number names an existing tab is a separate check.
TEST(PrimaryTabs, TabNumbersAreDecimalOnly) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"0", 0},
      {"3", 3},
      {"+2", 2},
      {"-1", -1},
      {"007", 7},
      {"", {}},
      {"+", {}},
      {"-", {}},
      {"x", {}},
      {"0x2", {}},
      {" 2", {}},
      {"2 ", {}},
      {"2.0", {}},
      {"1e1", {}},
      {"+-1", {}},
      {"٣", {}},
      {"123456789", 123456789},
      {"1234567890", {}},
      {"99999999999999999999", {}},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parseTabNumber(text), expected) << text;
  }
}

// Binds the context to the page on top at the moment of the call. It keeps meaning that page after
// later navigation, which the cases that push or remove pages afterwards depend on.
RouteContext contextOfTop(engine::Router& router) { return RouteContext(router, router.state()); }

// One back action: the stack it starts from, the fallback passed in, and where the router must
// stand afterwards.
struct PopCase {
  const char* name;
  // Builds the stack and gives the context whose back action runs.
  std::function<RouteContext(engine::Router&)> arrange;
  // Nothing here means that popOrGo has to derive the fallback from the path of the context's
  // page.
  std::optional<std::string> fallback;
  std::string lands;
  // Counts the entries of the root stack. A shell is one entry however many pages its branches
  // hold, so going back within a branch leaves this number unchanged.
  std::size_t stackSize;
};

// Where something can be popped, the fallback given differs from the page expected, or is left out
// with a default that differs too, so that a pop cannot be mistaken for a jump to the fallback.
// The sign-in case is the exception: "/login" is also the default parent of "/verify".
TEST(BackNavigation, PopOrGoAsksTheNearestNavigatorThenTheRootThenGoesToTheFallback) {
  const std::vector<PopCase> cases = {
      {"the only page, reached directly, no fallback given",
       [](engine::Router& r) {
         // With one page and no fallback given, the result is the table's parent of "/job/7",
         // which is "/jobs".
         r.go("/job/7");
         return contextOfTop(r);
       },
       std::nullopt, "/jobs", 1},
      {"the only page, with a fallback",
       [](engine::Router& r) {
         r.go("/settings");
         return contextOfTop(r);
       },
       "/dashboard", "/dashboard", 1},
      {"a page pushed over another",
       [](engine::Router& r) {
         r.go("/settings");
         r.push("/settings/mfa");
         return contextOfTop(r);
       },
       "/build", "/settings", 1},
      {"the second page of a branch",
       [](engine::Router& r) {
         r.go("/build");
         r.push("/build/calling");
         return contextOfTop(r);
       },
       std::nullopt, "/build", 1},
      {"the only page of a branch over a root page: the root takes the shell away",
       [](engine::Router& r) {
         r.go("/settings");
         // "/dashboard" lives in a branch of the shell, so this push puts the whole shell on the
         // root stack above "/settings". Its branch holds one page and cannot pop, and the root
         // then removes the shell.
         r.push("/dashboard");
         return contextOfTop(r);
       },
       std::nullopt, "/settings", 1},
      {"the only page of a branch with nothing beneath",
       [](engine::Router& r) {
         r.go("/dashboard");
         return contextOfTop(r);
       },
       std::nullopt, "/build", 1},
      {"the only page of a branch while another branch has history",
       [](engine::Router& r) {
         r.go("/build");
         r.push("/build/calling");
         // Switching branches leaves "/build/calling" in the history of the first one. The back
         // action must not reach into it: the phone branch has a single page and the root has
         // nothing beneath the shell, so the fallback is taken.
         r.go("/phone");
         return contextOfTop(r);
       },
       "/profile", "/profile", 1},
      {"a branch's top beneath a root page goes from its own branch",
       [](engine::Router& r) {
         r.go("/build");
         r.push("/build/calling");
         // Taken before "/settings" covers the shell, so the back action runs for the hidden page.
         // It pops "/build/calling" inside its own branch, and the visible location and the two
         // root entries stay as they were.
         RouteContext calling = contextOfTop(r);
         r.push("/settings");
         return calling;
       },
       std::nullopt, "/settings", 2},
      {"the second page of the sign-in shell",
       [](engine::Router& r) {
         r.go("/login");
         r.push("/verify", std::string("ada@example.com"));
         return contextOfTop(r);
       },
       std::nullopt, "/login", 1},
      {"a context outside any page pops the root",
       [](engine::Router& r) {
         r.go("/settings");
         r.push("/jobs");
         // Without a route state there is no branch to ask, so the root navigator is the first and
         // only one tried.
         return RouteContext(r);
       },
       std::nullopt, "/settings", 1},
      {"a context outside any page with nothing to pop",
       [](engine::Router& r) {
         r.go("/settings");
         // A context without a page has no path either, so its default fallback is "/build".
         return RouteContext(r);
       },
       std::nullopt, "/build", 1},
      {"a context whose page has gone does nothing",
       [](engine::Router& r) {
         r.go("/settings");
         r.push("/jobs");
         RouteContext jobs = contextOfTop(r);
         r.push("/job/7");
         // Removes the page from the middle, leaving "/settings" and "/job/7". The returned
         // context still names the removed page, and a back action from it must neither pop
         // "/job/7" nor go to the fallback, as a late callback of a closed page would otherwise
         // move the user.
         r.remove(jobs.routeState()->pageKey);
         return jobs;
       },
       "/build", "/job/7", 2},
  };
  for (const PopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Routes and router are built anew for each case, so no history carries over from one to the
    // next.
    navigation_test::NavigationRoutes app;
    app.session.set(true);
    engine::Router router(app.config());
    const RouteContext context = c.arrange(router);
    BackNavigation::popOrGo(context, c.fallback);
    EXPECT_EQ(router.location(), c.lands);
    EXPECT_EQ(router.stack().size(), c.stackSize);
    EXPECT_FALSE(router.state().error.has_value()) << router.state().error.value_or("");
  }
}

// A dialog stands on the root navigator above every page: the back action of a page alone in its branch
// closes it, with the result.
TEST(BackNavigation, ADialogAboveAPageAloneInItsBranchIsClosedFirst) {
  navigation_test::NavigationRoutes app;
  app.session.set(true);
  engine::Router router(app.config("/phone"));
  std::optional<int> answered;
  // Kept apart from `answered`, because an empty optional could mean either a dialog closed
  // without a result or one that is still open.
  bool done = false;
  // The dialog and both references are passed as parameters instead of captured: a coroutine's
  // frame keeps its parameters, while the lambda object is a temporary that is gone after this
  // statement. `answered` and `done` must outlive the task, which is why the test waits for `done`
  // before it goes on.
  engine::spawn(
      [](engine::Task<std::optional<int>> dialog, std::optional<int>& into,
         bool& finished) -> engine::Task<void> {
        into = co_await std::move(dialog);
        finished = true;
      }(router.rootNavigator().showDialog<int>(std::make_shared<engine::DialogFactory>()), answered, done),
      "dialog");
  BackNavigation::popOrGo(contextOfTop(router), std::nullopt, 3);
  // The awaiting coroutine resumes on the main loop, so the result can be read only after the loop
  // has run.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return done; }));
  EXPECT_EQ(answered, 3);
  // The page is still there: the first back action was used up by the dialog, and only the second
  // one below leaves "/phone".
  EXPECT_EQ(router.location(), "/phone");
  BackNavigation::popOrGo(contextOfTop(router));
  EXPECT_EQ(router.location(), "/build") << "nothing left to pop: the fallback of /phone";
}

// With a page, the context's own path is looked up in the table; without one, the result is the
// general "/build".
TEST(BackNavigation, TheContextFallbackIsThatOfItsPagesPath) {
  navigation_test::NavigationRoutes app;
  engine::Router router(app.config("/settings/mfa/setup"));
  EXPECT_EQ(defaultBackFallbackForContext(contextOfTop(router)), "/settings/mfa");
  EXPECT_EQ(defaultBackFallbackForContext(RouteContext(router)), "/build");
}

}  // namespace
}  // namespace velmora
