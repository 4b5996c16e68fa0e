// A shell with branches: one page stack per branch, switching and resetting branches, navigations that land
// in another branch, full-screen pages above the shell, the back order across the navigators, results within
// a branch, refreshes that reach every branch, and the checks of such a table.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/router/router.h"
#include "engine/router/shell_branches.h"
#include "tests/engine/router/awaited_result.h"
#include "tests/engine/router/tab_routes.h"

namespace velmora::engine {
namespace {

using router_test::await;
using router_test::keysOf;
using router_test::locationsOf;
using router_test::settle;
using router_test::TabRoutes;
using Strings = std::vector<std::string>;

// Page keys are compared along with locations, because a page built anew could show the same
// location; equal keys prove that the branch kept the page itself. The phone and jobs branches are
// each given two pages and left, and both must come back unchanged.
TEST(RouterBranches, EachBranchKeepsItsOwnHistoryAcrossSwitches) {
  TabRoutes app;
  Router router(app.config("/phone"));
  const ShellRoute& shell = router_test::tabShellOf(router);
  router.push("/phone/dialer");
  const Strings phoneKeys = keysOf(router.stack());

  EXPECT_TRUE(router.goBranch(TabRoutes::kJobs));
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/jobs"})) << "a branch not visited yet starts at its root";
  EXPECT_EQ(router.currentBranch(shell), TabRoutes::kJobs);
  router.push("/jobs/7");
  const Strings jobKeys = keysOf(router.stack());
  EXPECT_EQ(locationsOf(router.branchStack(shell, TabRoutes::kPhone)), (Strings{"/phone", "/phone/dialer"}));

  EXPECT_TRUE(router.goBranch(TabRoutes::kPhone));
  EXPECT_EQ(router.location(), "/phone/dialer");
  EXPECT_EQ(keysOf(router.stack()), phoneKeys) << "the very pages that were left";
  EXPECT_TRUE(router.canPop());
  EXPECT_TRUE(router.goBranch(TabRoutes::kJobs));
  EXPECT_EQ(keysOf(router.stack()), jobKeys);
  EXPECT_EQ(router.state().pathParameter("id"), "7") << "the state is the current branch's top page";
  EXPECT_TRUE(router.branchStack(shell, TabRoutes::kDashboard).empty());
  EXPECT_EQ(router.pages().size(), 4u) << "two pages on the stack and two kept for the phone branch";

  EXPECT_FALSE(router.goBranch(TabRoutes::kProfile + 1));
  EXPECT_EQ(router.location(), "/jobs/7");
  // This table is built the same way, but its shell is a different object; a shell passed to
  // goBranch() has to come from the router's own table.
  TabRoutes other;
  Router elsewhere(other.config("/phone"));
  EXPECT_FALSE(router.goBranch(router_test::tabShellOf(elsewhere), 0)) << "a shell of another table";
  elsewhere.go("/settings");
  EXPECT_FALSE(elsewhere.goBranch(0)) << "no page inside a shell with branches";
}

// Every navigation goes to the navigator its location belongs to; the branches it does not land in stay as
// they were.
TEST(RouterBranches, NavigationsIntoABranchSwitchToItAndChangeOnlyItsStack) {
  struct Case {
    const char* name;
    std::function<void(Router&)> navigate;
    Strings stack;
    std::size_t branch;
    Strings phone;  // what the phone branch keeps afterwards
    // True asks that the phone pages left over still have their first keys; false leaves the keys
    // unchecked, for navigations that set up the phone branch anew.
    bool phoneKeysKept;
  };
  const Strings phoneBefore{"/phone", "/phone/dialer"};
  // The replace row shows both halves of a move between branches: /phone/dialer leaves the phone
  // stack, so that /phone alone remains, and the profile branch starts with its root beneath
  // /profile/edit.
  const std::vector<Case> cases = {
      {"push into a branch not visited yet starts it at its root",
       [](Router& r) { r.push("/jobs/7"); },
       {"/jobs", "/jobs/7"},
       TabRoutes::kJobs,
       phoneBefore,
       true},
      {"push of a branch's own root gives that page once",
       [](Router& r) { r.push("/jobs"); },
       {"/jobs"},
       TabRoutes::kJobs,
       phoneBefore,
       true},
      {"go to a nested location makes the chain that branch's stack",
       [](Router& r) { r.go("/jobs/7/attempts/2"); },
       {"/jobs", "/jobs/7", "/jobs/7/attempts/2"},
       TabRoutes::kJobs,
       phoneBefore,
       true},
      {"replace into another branch takes the page on screen off its own stack",
       [](Router& r) { r.replace("/profile/edit"); },
       {"/profile", "/profile/edit"},
       TabRoutes::kProfile,
       {"/phone"},
       true},
      {"go to the root of the current branch resets it",
       [](Router& r) { r.go("/phone"); },
       {"/phone"},
       TabRoutes::kPhone,
       {"/phone"},
       false},
      {"go to another nested location of the current branch",
       [](Router& r) { r.go("/phone/history/3"); },
       {"/phone", "/phone/history/3"},
       TabRoutes::kPhone,
       {"/phone", "/phone/history/3"},
       false},
      {"go to the root of a branch left before shows its history",
       [](Router& r) {
         // The jobs branch gets a history and is then left for the dashboard, so the last go()
         // meets it off screen. There its root location means switching back to /jobs/7, whereas
         // go() to /phone from within the phone branch drops /phone/dialer.
         r.goBranch(TabRoutes::kJobs);
         r.push("/jobs/7");
         r.go("/dashboard/inbox/12");
         r.go("/jobs");
       },
       {"/jobs", "/jobs/7"},
       TabRoutes::kJobs,
       phoneBefore,
       true},
      {"go to the root of a branch with a query is a new chain",
       [](Router& r) {
         // The same history as in the row above, but the query makes the target differ from the
         // branch's root location, so /jobs/7 is dropped instead of shown.
         r.goBranch(TabRoutes::kJobs);
         r.push("/jobs/7");
         r.goBranch(TabRoutes::kPhone);
         r.go("/jobs?filter=open");
       },
       {"/jobs?filter=open"},
       TabRoutes::kJobs,
       phoneBefore,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TabRoutes app;
    Router router(app.config("/phone"));
    const ShellRoute& shell = router_test::tabShellOf(router);
    router.push("/phone/dialer");
    const Strings phoneKeys = keysOf(router.stack());
    c.navigate(router);
    EXPECT_EQ(locationsOf(router.stack()), c.stack);
    EXPECT_EQ(router.currentBranch(shell), c.branch);
    const std::vector<StackEntry> phone = router.branchStack(shell, TabRoutes::kPhone);
    EXPECT_EQ(locationsOf(phone), c.phone);
    if (c.phoneKeysKept) {
      // Just the first keys are compared, as many as there are pages left: after the replace one
      // page remains, so one of the two recorded keys is used. A row may therefore set
      // phoneKeysKept only if it expects at most two phone pages.
      EXPECT_EQ(keysOf(phone),
                Strings(phoneKeys.begin(), phoneKeys.begin() + static_cast<long>(phone.size())));
    }
  }
}

// goBranch() with initialLocation resets a branch (the current one too); without it, switching to the
// current branch changes nothing. Pages that a reset drops complete their pushers with nullopt.
TEST(RouterBranches, GoBranchResetsABranchToItsRootOnlyWhenAsked) {
  TabRoutes app;
  Router router(app.config("/jobs"));
  const ShellRoute& shell = router_test::tabShellOf(router);
  // Pushed for a result so that the reset can be seen from the pusher's side: the page goes
  // without a pop(), and its pusher must still be completed.
  auto dropped = await(router.pushForResult<int>("/jobs/7"));
  int changes = 0;
  Subscription counting = router.stackChanges().listen([&] { ++changes; });

  EXPECT_TRUE(router.goBranch(TabRoutes::kJobs));
  EXPECT_EQ(changes, 0) << "the current branch, as it is";
  EXPECT_EQ(router.location(), "/jobs/7");

  EXPECT_TRUE(router.goBranch(TabRoutes::kJobs, {.initialLocation = true}));
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/jobs"}));
  ASSERT_TRUE(settle(dropped));
  EXPECT_EQ(dropped->value, std::nullopt);

  // Leaves /jobs/8 in the jobs branch off screen, so the reset below has to drop a page while
  // switching.
  router.push("/jobs/8");
  router.goBranch(TabRoutes::kPhone);
  router.push("/phone/dialer");
  EXPECT_TRUE(router.goBranch(TabRoutes::kJobs, {.initialLocation = true}));
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/jobs"})) << "another branch reset as it is switched to";
  EXPECT_EQ(locationsOf(router.branchStack(shell, TabRoutes::kPhone)), (Strings{"/phone", "/phone/dialer"}));

  ShellBranches branches(router, shell);
  std::vector<std::size_t> heard;
  // Listening begins with the jobs branch current, and that branch is not reported: the first
  // index heard is the profile's.
  Subscription following = branches.onChange([&](std::size_t index) { heard.push_back(index); });
  EXPECT_EQ(branches.count(), 4u);
  EXPECT_EQ(branches.current(), TabRoutes::kJobs);
  router.push("/jobs/9");
  EXPECT_TRUE(branches.go(TabRoutes::kProfile));
  router.push("/profile/edit");
  router.go("/login");
  // Without the shell current() falls back to 0, which is also the index of the first branch. Code
  // that must tell the two apart needs Router::currentBranch(), which gives nullopt then.
  EXPECT_EQ(branches.current(), 0u) << "the shell left the stack";
  router.go("/dashboard");
  EXPECT_EQ(heard, (std::vector<std::size_t>{TabRoutes::kProfile, TabRoutes::kDashboard}))
      << "once per switch, nothing for pages within a branch, and the branch of a shell that came back";
}

// A page outside the shell pushed from a branch covers the tabs from the root stack; going into a branch
// from there brings the shell back to the front.
TEST(RouterBranches, FullScreenPagesSitAboveTheShellOnTheRootStack) {
  TabRoutes app;
  Router router(app.config("/phone"));
  const ShellRoute& shell = router_test::tabShellOf(router);
  auto call = await(router.pushForResult<bool>("/call/1"));
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/phone", "/call/1"}));
  // A null branchShell marks a page that belongs to the root stack and not to a branch.
  EXPECT_EQ(router.stack().back().branchShell, nullptr);
  EXPECT_EQ(router.currentBranch(shell), TabRoutes::kPhone);

  // The new page goes on the phone stack, beneath /call/1, so the call page has to close or it
  // would hide what was just pushed.
  router.push("/phone/dialer");
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/phone", "/phone/dialer"}));
  ASSERT_TRUE(settle(call));
  EXPECT_EQ(call->value, std::nullopt) << "the page above the shell closed without a result";

  // The call page lies on the root stack, so replacing it costs the phone branch nothing, and the
  // pending result passes to /jobs/7, whose pop(true) answers it.
  auto replaced = await(router.pushForResult<bool>("/call/2"));
  router.replace("/jobs/7");
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/jobs", "/jobs/7"}));
  EXPECT_EQ(locationsOf(router.branchStack(shell, TabRoutes::kPhone)), (Strings{"/phone", "/phone/dialer"}));
  router.pop(true);
  ASSERT_TRUE(settle(replaced));
  EXPECT_EQ(replaced->value, true) << "the pusher of the replaced page hears the page that took its place";

  router.push("/settings");
  EXPECT_TRUE(router.goBranch(TabRoutes::kPhone));
  EXPECT_EQ(router.location(), "/phone/dialer") << "the tab bar's switch brings the shell to the front";
  router.push("/settings");
  // Both pages lie outside the shell, so the replacement stays above it. The single page above the
  // phone pages also shows that the /settings pushed earlier went with the switch.
  router.replace("/call/3");
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/phone", "/phone/dialer", "/call/3"}));
  router.go("/settings");
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/settings"}));
  EXPECT_EQ(router.currentBranch(shell), std::nullopt) << "go() outside the shell takes every branch along";
  EXPECT_EQ(router.pages().size(), 1u);
}

// Back takes the nearest navigator first: dialogs, the root pages above the shell, the current branch; with
// nothing left there, popOrGo() goes to its fallback, and a fallback at a branch's root finds its history.
TEST(RouterBranches, PopOrGoPopsTheNearestNavigatorFirst) {
  TabRoutes app;
  Router router(app.config("/phone"));
  router.push("/phone/dialer");
  router.goBranch(TabRoutes::kJobs);
  // Builds three layers to go back through: a page in the jobs branch, a page above the shell and
  // a dialog over both. The first three steps must take one layer each.
  auto job = await(router.pushForResult<std::string>("/jobs/7"));
  router.push("/call/1");
  auto dialog = await(router.rootNavigator().showDialog<int>(std::make_shared<DialogFactory>()));

  // Each pair holds the fallback and the location expected after the step. /settings is not
  // reached while something can be popped, and closing the dialog leaves the location at /call/1.
  // On /jobs the phone branch still has pages, but back does not cross over to them; it takes the
  // fallback.
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"/settings", "/call/1"},      // the dialog first
      {"/settings", "/jobs/7"},      // the page above the shell
      {"/settings", "/jobs"},        // the top of the current branch
      {"/dashboard", "/dashboard"},  // nothing left to pop: the fallback, in a branch not visited yet
      {"/phone", "/phone/dialer"},   // a fallback at a branch's root finds that branch's history
  };
  for (const auto& [fallback, lands] : steps) {
    SCOPED_TRACE(lands);
    // The same string goes along on every step. The dialog awaits an int and so gets nullopt,
    // while /jobs/7 awaits a string and gets "back".
    router.popOrGo(fallback, std::string("back"));
    EXPECT_EQ(router.location(), lands);
  }
  ASSERT_TRUE(settle(dialog));
  EXPECT_EQ(dialog->value, std::nullopt) << "the dialog closed first, with a value of another type";
  ASSERT_TRUE(settle(job));
  EXPECT_EQ(job->value, "back");
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/phone", "/phone/dialer"}));
  const ShellRoute& shell = router_test::tabShellOf(router);
  EXPECT_EQ(locationsOf(router.branchStack(shell, TabRoutes::kJobs)), (Strings{"/jobs"}));
  EXPECT_EQ(locationsOf(router.branchStack(shell, TabRoutes::kDashboard)), (Strings{"/dashboard"}));

  // A shell pushed above a page outside it: the branch's last page takes the shell, with every branch, along.
  Router pushed(app.config("/splash"));
  pushed.push("/jobs/7");
  auto attempt = await(pushed.pushForResult<int>("/jobs/7/attempts/1"));
  pushed.goBranch(TabRoutes::kPhone);
  EXPECT_EQ(locationsOf(pushed.stack()), (Strings{"/splash", "/phone"}));
  // Here /splash lies beneath the shell, so there is still something to pop and the /dashboard
  // fallback goes unused. The jobs pages, though off screen, leave with the shell, which is why
  // the attempt's pusher is completed as well.
  pushed.popOrGo("/dashboard");
  EXPECT_EQ(locationsOf(pushed.stack()), (Strings{"/splash"}));
  EXPECT_EQ(pushed.pages().size(), 1u);
  ASSERT_TRUE(settle(attempt));
  EXPECT_EQ(attempt->value, std::nullopt);
}

// A pending result is tied to its page, not to the branch on screen. One pusher waits through a
// switch and a refresh and is answered by pop(); the other's page is removed from a branch off
// screen and gives nullopt.
TEST(RouterBranches, AResultPendingInABranchSurvivesSwitchesAndRemovals) {
  TabRoutes app;
  Router router(app.config("/jobs"));
  const ShellRoute& shell = router_test::tabShellOf(router);
  auto picked = await(router.pushForResult<int>("/jobs/7"));
  router.goBranch(TabRoutes::kPhone);
  router.push("/phone/dialer");
  auto removed = await(router.pushForResult<int>("/phone/history/1"));
  const std::string removedKey = router.stack().back().pageKey();
  router.goBranch(TabRoutes::kJobs);
  app.changed.emit();
  // Work still queued runs before done is read, so a result completed by mistake would show here.
  velmora::testing::drainMainLoop();
  EXPECT_FALSE(picked->done) << "a switch or a refresh that keeps the page keeps its pusher waiting";

  EXPECT_TRUE(router.remove(removedKey)) << "a page of a branch not on screen";
  ASSERT_TRUE(settle(removed));
  EXPECT_EQ(removed->value, std::nullopt);
  EXPECT_EQ(locationsOf(router.branchStack(shell, TabRoutes::kPhone)), (Strings{"/phone", "/phone/dialer"}));

  router.pop(42);
  ASSERT_TRUE(settle(picked));
  EXPECT_EQ(picked->value, 42);
  EXPECT_EQ(router.location(), "/jobs");
  // Removing it would leave the stack on screen empty, so remove() answers false.
  EXPECT_FALSE(router.remove(router.stack().front().pageKey())) << "the only page on the stack stays";
  EXPECT_TRUE(router.remove(router.branchStack(shell, TabRoutes::kPhone).back().pageKey()))
      << "while a page of another branch may go";
}

// A refresh checks every branch, on screen or not: passing pages stay untouched, a page redirected away
// goes, and a branch whose top page is redirected elsewhere starts again.
TEST(RouterBranches, RefreshesReachEveryBranch) {
  // The moved map leads from a location to where it redirects once the refresh runs. An empty list
  // for a branch means that it was reset and holds no pages until it is next switched to.
  struct Case {
    const char* name;
    std::map<std::string, std::string> moved;
    Strings stack;
    Strings phone;    // the phone branch, not on screen
    Strings profile;  // the profile branch, not on screen
    Strings jobs;     // the jobs branch, on screen at first
    bool stackKept;
  };
  const Strings jobs{"/jobs", "/jobs/7"};
  // Position decides what a redirect does. /phone/dialer lies beneath another page and just drops
  // out, with no sign of /settings. /phone/history/1 is on top and its target is in the same
  // branch, so the new page takes its place. /profile/edit is on top too, but its target lies
  // outside the branch, which is emptied without changing what is on screen.
  const std::vector<Case> cases = {
      {"nothing moves",
       {},
       {"/jobs", "/jobs/7"},
       {"/phone", "/phone/dialer", "/phone/history/1"},
       {"/profile", "/profile/edit"},
       jobs,
       true},
      {"a page in the middle of a branch not on screen",
       {{"/phone/dialer", "/settings"}},
       {"/jobs", "/jobs/7"},
       {"/phone", "/phone/history/1"},
       {"/profile", "/profile/edit"},
       jobs,
       true},
      {"the top of a branch not on screen, within that branch",
       {{"/phone/history/1", "/phone/history/2"}},
       {"/jobs", "/jobs/7"},
       {"/phone", "/phone/history/2"},
       {"/profile", "/profile/edit"},
       jobs,
       true},
      {"the top of a branch not on screen, out of it",
       {{"/profile/edit", "/settings"}},
       {"/jobs", "/jobs/7"},
       {"/phone", "/phone/dialer", "/phone/history/1"},
       {},
       jobs,
       true},
      {"the page on screen, to the root of a branch left before; its own branch starts again",
       {{"/jobs/7", "/phone"}},
       {"/phone", "/phone/dialer", "/phone/history/1"},
       {"/phone", "/phone/dialer", "/phone/history/1"},
       {"/profile", "/profile/edit"},
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TabRoutes app;
    Router router(app.config("/phone"));
    const ShellRoute& shell = router_test::tabShellOf(router);
    router.push("/phone/dialer");
    router.push("/phone/history/1");
    // go() lays the whole chain, so this gives the profile branch its root and the edit page; the
    // next call does the same for the jobs branch and leaves it on screen.
    router.go("/profile/edit");
    router.go("/jobs/7");
    const Strings keys = keysOf(router.stack());
    // Set after the pages are in place, or they would be redirected on the way in. The stack is
    // read straight after emit(), so the refresh must be finished when that returns.
    app.moved = c.moved;
    app.changed.emit();
    EXPECT_EQ(locationsOf(router.stack()), c.stack);
    EXPECT_EQ(keysOf(router.stack()) == keys, c.stackKept);
    if (router.currentBranch(shell) != TabRoutes::kPhone) {
      EXPECT_EQ(locationsOf(router.branchStack(shell, TabRoutes::kPhone)), c.phone);
    }
    EXPECT_EQ(locationsOf(router.branchStack(shell, TabRoutes::kProfile)), c.profile);
    EXPECT_EQ(locationsOf(router.branchStack(shell, TabRoutes::kJobs)), c.jobs);
    if (c.profile.empty()) {
      router.goBranch(TabRoutes::kProfile);
      EXPECT_EQ(locationsOf(router.stack()), (Strings{"/profile"})) << "a reset branch starts at its root";
    }
  }

  // Signed out: every branch's pages are redirected, the shell leaves, and every pending result completes.
  TabRoutes app;
  Router router(app.config("/phone"));
  auto phone = await(router.pushForResult<int>("/phone/dialer"));
  router.goBranch(TabRoutes::kJobs);
  auto job = await(router.pushForResult<int>("/jobs/7"));
  app.signedIn = false;
  app.changed.emit();
  EXPECT_EQ(locationsOf(router.stack()), (Strings{"/login"}));
  EXPECT_EQ(router.pages().size(), 1u);
  ASSERT_TRUE(settle(phone));
  ASSERT_TRUE(settle(job));
  EXPECT_EQ(phone->value, std::nullopt);
  EXPECT_EQ(job->value, std::nullopt);
  // Nothing is emitted for this change or for the next one to moved: go() and goBranch() consult
  // the redirects as they run. The dashboard has no pages yet, so its root is resolved now and
  // leads to /login.
  app.signedIn = true;
  router.go("/jobs");
  app.moved = {{"/dashboard", "/login"}};
  router.goBranch(TabRoutes::kDashboard);
  EXPECT_EQ(router.location(), "/login") << "a branch whose root is redirected away shows where it leads";
}

TEST(RouterBranches, MalformedShellsWithBranchesAreRefused) {
  auto screen = std::make_shared<ScreenFactory>();
  auto route = [&](std::string path) { return GoRoute{.path = std::move(path), .screen = screen}; };
  struct Case {
    const char* name;
    ShellRoute shell;
    const char* message;
  };
  // A branch takes its starting location from its first route unless it names one. /a/:id cannot
  // serve, as nothing supplies an id, and a named location must lead to a route of that same
  // branch.
  const std::vector<Case> cases = {
      {"routes and branches",
       ShellRoute{.routes = {route("/a")}, .branches = {ShellBranch{.routes = {route("/b")}}}},
       "either routes or branches"},
      {"a branch without routes", ShellRoute{.branches = {ShellBranch{}}}, "needs at least one route"},
      {"a root with parameters", ShellRoute{.branches = {ShellBranch{.routes = {route("/a/:id")}}}},
       "needs an initial location"},
      {"an initial location in another branch",
       ShellRoute{.branches = {ShellBranch{.routes = {route("/a")}, .initialLocation = "/b"},
                               ShellBranch{.routes = {route("/b")}}}},
       "does not lead into the branch"},
      {"an unreadable initial location",
       ShellRoute{.branches = {ShellBranch{.routes = {route("/a")}, .initialLocation = "/a%zz"}}},
       "cannot be read"},
      {"a shell with branches inside a branch",
       ShellRoute{.branches = {ShellBranch{
                      .routes = {ShellRoute{.branches = {ShellBranch{.routes = {route("/a")}}}}}}}},
       "inside the branch of another"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouterConfig config;
    config.initialLocation = "/";
    // The route for / is valid and is also the initial location, so a refusal points to the shell
    // under test.
    config.routes = {route("/"), c.shell};
    // Written as try and catch because the message is checked too: the rows expect the same
    // exception type, so the type alone would not show which check fired.
    try {
      Router router(std::move(config));
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  RouterConfig plainInside;
  plainInside.initialLocation = "/a";
  // The counterpart to the last refused row: a shell inside a branch is accepted when it has plain
  // routes and no branches of its own.
  plainInside.routes = {
      ShellRoute{.branches = {ShellBranch{.routes = {ShellRoute{.routes = {route("/a")}}}},
                              ShellBranch{.routes = {route("/b")}, .initialLocation = "/b?x=1"}}}};
  Router router(std::move(plainInside));
  EXPECT_EQ(router.currentBranch(*router.stack().back().branchShell), 0u)
      << "a branch's first route may sit in a plain shell";
  ASSERT_EQ(router.stack().back().shells.size(), 2u);
  router.goBranch(1);
  EXPECT_EQ(router.location(), "/b?x=1") << "an initial location given with its query";
}

}  // namespace
}  // namespace velmora::engine
