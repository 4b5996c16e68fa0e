#include "engine/router/shell_branches.h"

#include <memory>
#include <optional>
#include <utility>

namespace velmora::engine {

std::size_t ShellBranches::current() const { return router_->currentBranch(*shell_).value_or(0); }

bool ShellBranches::go(std::size_t index, GoBranchOptions options) const {
  return router_->goBranch(*shell_, index, options);
}

// Every stack change is compared with the branch seen last, so a listener hears each switch once, nothing
// for the pages that change within a branch, and the branch again when the shell comes back onto the stack.
Subscription ShellBranches::onChange(std::function<void(std::size_t index)> listener) const {
  auto last = std::make_shared<std::optional<std::size_t>>(router_->currentBranch(*shell_));
  Router* router = router_;
  const ShellRoute* shell = shell_;
  return router_->stackChanges().listen([router, shell, last, listener = std::move(listener)] {
    const std::optional<std::size_t> now = router->currentBranch(*shell);
    if (now == *last) return;
    *last = now;
    if (now) listener(*now);
  });
}

}  // namespace velmora::engine
