#pragma once

// Router: the one declarative URL router of a window. It holds the route stack (the pages from the bottom to
// the one on screen), turns locations into stack entries through the route table and the redirects, and tells
// its listeners after every change. The root navigator it owns shows dialogs above every page; the
// RouteResolver it owns holds the route table and the redirects.
//
//   Router router(RouterConfig{.routes = {...}, .initialLocation = "/splash", .redirect = signedInOnly});
//   router.go("/job/J-42");                                      // the stack becomes the matched chain
//   std::optional<bool> ok = co_await router.pushForResult<bool>("/legal/consent");
//   router.pop(true);                                            // from the pushed screen: completes the
//   await
//
// Every navigation runs the redirects first: the global redirect, then the route-level redirects from the
// outermost matched route to the innermost; the first that names another location wins, and that location is
// processed again. More than redirectLimit redirects in a row, a location seen twice in one chain, a location
// without a route, an unreadable location or a failing redirect puts the error entry in place of the stack,
// whose state carries the reason; so does any other failure while a location is matched and built, so no
// navigation throws (only one started from inside a redirect is refused, with std::logic_error). A refresh (a
// refresh source firing, or refresh()) re-runs the redirects of every entry: entries that still land where
// they are stay untouched, with their extras and pending results; entries that are redirected elsewhere are
// removed, and when the page on screen is one of them the stack becomes the chain of the location it is
// redirected to (the error entry when that chain fails). A page whose own location fails the check (it cannot
// be read again, or its own redirect throws) stays as it is: being checked again never turns a page that was
// shown into the error page.
//
// With an extra codec (RouterConfig::extraCodec) every page keeps the codec's state of its extra, and a
// refresh checks each page with the extra decoded from that state, so the codec decides which extras outlive
// it; a page whose extra is gone is then checked as one without extra.
//
// Whoever pushes for a result gets it exactly once: the value given to pop() when the page is popped, the
// replacement's result when it is replaced, and nullopt when the page leaves the stack any other way or the
// result is of another type. Nothing ever hangs: the router completes every pending result when it goes.
//
// A shell with branches (the tabs of a bottom bar) keeps one page stack per branch, so the router holds
// several navigators: its own stack (the root navigator's pages), in which the shell takes one place, and one
// stack per branch of that shell. stack() is what is on screen: the root pages below the shell, the current
// branch's pages, then the root pages pushed above the shell (full-screen pages over the tabs). The state and
// the location are those of the top of it. Navigations go to the navigator the location belongs to:
//   - push() of a location inside a branch brings the shell to the front (the root pages above it close,
//     without results), switches to that branch and pushes onto its stack; a branch not visited yet starts at
//     its initial location first. A location outside the shell is pushed onto the root stack, above it.
//   - replace() takes the page on screen off its own stack (its pusher awaits the new page) and then places
//     the new page as push() does.
//   - go() to a location inside a branch keeps the shell with its other branches, closes every root page, and
//     makes the matched chain that branch's stack, except that going to the initial location of a branch that
//     is not current shows that branch as it was left. go() elsewhere replaces everything, branches included.
//   - goBranch() switches branches as a tab bar does: the branch as it was left, or reset to its initial
//     location (also the current one) with GoBranchOptions::initialLocation.
//   - pop() and popOrGo() take the page on top: a root page above the shell, else the top of the current
//     branch; the last page of a branch takes its shell (with every branch) along when root pages lie below,
//     and popOrGo() goes to its fallback when nothing lies below.
// A shell leaves with all its branches' pages (their pending results complete with nullopt) once no page of
// the stack is inside it. A refresh checks every branch's pages by the rules above; a branch not on screen
// whose top page is redirected elsewhere is reset (to the chain it is redirected to when that lies in the
// same branch, otherwise to its initial location, which is resolved when the branch is next shown).
//
// Single-threaded (the main loop). Listeners may navigate; they then hear the newer state after the current
// notification round. Redirects must not navigate (they are asked, not told).

#include <any>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/router/result_slot.h"
#include "engine/router/root_navigator.h"
#include "engine/router/route_matcher.h"
#include "engine/router/route_resolver.h"
#include "engine/router/router_config.h"
#include "engine/router/stack_entry.h"

namespace velmora::engine {

// How goBranch() shows a branch.
struct GoBranchOptions {
  // Show the branch at its initial location (closing the pages above it) instead of as it was left.
  bool initialLocation = false;
};

class Router {
 public:
  // Throws std::invalid_argument for a malformed route table. Navigates to the initial location at once.
  explicit Router(RouterConfig config);
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;
  ~Router();

  // Replaces the whole stack with the matched chain (one entry per route of the chain that has a screen).
  void go(std::string_view location, std::any extra = {});
  // go(), whose pages come in at once instead of with their routes' transitions: for a navigation someone
  // waits for, where motion would only hold them up (the start sending a signed-out person to sign-in).
  void goAtOnce(std::string_view location, std::any extra = {});
  // Whether the last change of the stack came from goAtOnce(); the view then shows it without a transition.
  bool changedAtOnce() const { return changedAtOnce_; }
  // Puts the matched page on top of the stack; gives its page key (for remove()).
  std::string push(std::string_view location, std::any extra = {});
  // push(), and completes with the value that the page is popped with when it is an R.
  template <typename R>
  Task<std::optional<R>> pushForResult(std::string_view location, std::any extra = {}) {
    auto slot = std::make_shared<ResultSlot>();
    pushEntry(location, std::move(extra), slot);
    return awaitResult<R>(std::move(slot));
  }
  // Puts the matched page in place of the top one; whoever awaits the top one's result now awaits this one's.
  void replace(std::string_view location, std::any extra = {});

  // True when a dialog is open or the stack holds more than one page.
  bool canPop() const;
  // Closes the newest dialog, or else removes the top page, with the result; false when there is neither.
  bool pop(std::any result = {});
  // pop(), or go(fallback) when nothing can be popped: the back action of a page reached directly.
  void popOrGo(std::string_view fallbackLocation, std::any result = {});
  // Removes the page with this key from anywhere in the stack or a branch's stack, without result; never the
  // only page of the stack.
  bool remove(std::string_view pageKey);
  // Re-runs the redirects of the stack and of every branch's stack.
  void refresh();

  // Shows branch `index` of `shell` (see the header comment); a shell not on the stack opens at that branch's
  // initial location. False for a shell that has no such branch or is not of this router's table.
  bool goBranch(const ShellRoute& shell, std::size_t index, GoBranchOptions options = {});
  // goBranch() on the shell with branches nearest the top of the stack; false when no page is inside one.
  bool goBranch(std::size_t index, GoBranchOptions options = {});
  // The branch of `shell` on screen; nullopt while no page of the stack is inside the shell.
  std::optional<std::size_t> currentBranch(const ShellRoute& shell) const;
  // The pages of one branch, bottom first (for the current branch: its part of stack()); empty for a branch
  // not visited yet or a shell that is not on the stack.
  std::vector<StackEntry> branchStack(const ShellRoute& shell, std::size_t index) const;
  // Every page the router keeps: those of stack(), then those of the branches not on screen.
  std::vector<const StackEntry*> pages() const;

  // The page on screen.
  const RouterState& state() const { return stack_.back().state; }
  std::string location() const { return state().location(); }
  const std::vector<StackEntry>& stack() const { return stack_; }
  const std::shared_ptr<const ScreenFactory>& errorScreen() const { return config_.errorScreen; }
  const std::string& initialLocation() const { return config_.initialLocation; }

  // Fires after every change of the stack.
  Broadcast<void>& stackChanges() { return stackChanges_; }
  // Fires with the current location whenever it changes.
  Broadcast<std::string>& locationChanges() { return locationChanges_; }

  RootNavigator& rootNavigator() { return root_; }

  // See RouteMatcher::namedLocation.
  std::string namedLocation(const std::string& name, const PathParameters& parameters = {},
                            const QueryParameters& query = {}) const {
    return resolver_.matcher().namedLocation(name, parameters, query);
  }

 private:
  using Resolution = RouteResolution;
  // The branches of a shell with branches while its pages are on the stack: which one is on screen, and the
  // pages of the others, one stack per branch (the current branch's slot stays empty: its pages are in
  // stack_, one contiguous run).
  struct BranchStacks {
    std::size_t current = 0;
    std::vector<std::vector<StackEntry>> parked;
  };
  // Each location checked by a refresh, resolved once.
  using Checks = std::vector<std::pair<std::string, Resolution>>;

  // Completes the pending results of pages that leave, without value.
  static void closePages(std::vector<StackEntry>& pages);
  void goTo(std::string_view location, std::any extra, bool atOnce);
  void pushEntry(std::string_view location, std::any extra, std::shared_ptr<ResultSlot> slot);
  void replaceStack(std::vector<StackEntry> entries);
  void notify();
  void guardNotResolving() const;

  // The checks of refresh().
  const Resolution& check(const std::string& asked, const SharedExtra& extra, Checks& checks);
  std::vector<bool> staying(const std::vector<StackEntry>& pages, Checks& checks);
  bool recheckBranch(const ShellRoute& shell, std::size_t index, std::vector<StackEntry>& pages,
                     Checks& checks);
  std::vector<StackEntry> freshCopy(const std::vector<StackEntry>& entries);

  // Where pages go among the navigators (router_branches.cc). None of these notifies.
  void placeChain(std::vector<StackEntry> entries);
  void placePush(StackEntry entry);
  std::pair<std::size_t, std::size_t> runOf(const ShellRoute* shell) const;
  bool bringToFront(const ShellRoute* shell);
  void showBranch(BranchStacks& branches, const ShellRoute* shell, std::size_t index,
                  std::vector<StackEntry> pages);
  std::vector<StackEntry> branchStart(const ShellRoute& shell, std::size_t index);
  void syncShells();

  RouterConfig config_;
  // After config_, whose table, redirects and extra codec it takes.
  RouteResolver resolver_;
  RootNavigator root_;
  std::vector<StackEntry> stack_;
  std::map<const ShellRoute*, BranchStacks> shells_;
  bool refreshPending_ = false;
  bool notifying_ = false;
  // Set by goAtOnce() for the change it announces; changedAtOnce_ holds it for the stack announced last.
  bool nextAtOnce_ = false;
  bool changedAtOnce_ = false;
  bool renotify_ = false;
  std::string notifiedLocation_;
  Broadcast<void> stackChanges_;
  Broadcast<std::string> locationChanges_;
  // Last, so that no refresh arrives while the rest is being destroyed.
  std::vector<Subscription> refreshSubscriptions_;
};

}  // namespace velmora::engine
