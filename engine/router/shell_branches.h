#pragma once

// ShellBranches: what the frame of a shell with branches is given to follow and drive its branches, so that a
// bottom bar or a navigation rail can show the current branch and switch on a click. A small value over the
// router and the shell (both owned by the router); the router must outlive it and its subscriptions'
// callbacks only run while the router does.
//
//   ShellBranches branches(router, shell);
//   bar.select(branches.current());
//   bar.onClicked([branches](std::size_t i) { branches.go(i); });   // again on the current tab: go(i,
//   {true}) Subscription following = branches.onChange([&bar](std::size_t i) { bar.select(i); });
//
// For a shell without branches count() is zero and the rest does nothing.

#include <cstddef>
#include <functional>

#include "engine/async/subscription.h"
#include "engine/router/route.h"
#include "engine/router/router.h"

namespace velmora::engine {

class ShellBranches {
 public:
  ShellBranches(Router& router, const ShellRoute& shell) : router_(&router), shell_(&shell) {}

  std::size_t count() const { return shell_->branches.size(); }
  // The branch on screen; zero while no page of the stack is inside the shell.
  std::size_t current() const;
  // Router::goBranch on this shell.
  bool go(std::size_t index, GoBranchOptions options = {}) const;
  // Calls `listener` with the new index whenever the branch on screen changes, until the subscription ends.
  Subscription onChange(std::function<void(std::size_t index)> listener) const;

  const ShellRoute& shell() const { return *shell_; }

 private:
  Router* router_;
  const ShellRoute* shell_;
};

}  // namespace velmora::engine
