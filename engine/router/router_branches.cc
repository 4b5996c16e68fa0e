// The part of Router that keeps the navigators of shells with branches: where a go() chain or a pushed page
// goes, branch switches, and the bookkeeping that keeps the pages of each such shell one run on the stack.

#include <iterator>
#include <utility>

#include "engine/router/router.h"

namespace velmora::engine {
namespace {

bool inBranch(const StackEntry& page, const ShellRoute* shell, std::size_t index) {
  return page.branchShell == shell && page.branch == index;
}

}  // namespace

// [first, last) of the shell's pages on the stack; both are the stack's size when it has none there.
std::pair<std::size_t, std::size_t> Router::runOf(const ShellRoute* shell) const {
  std::size_t first = stack_.size();
  std::size_t last = stack_.size();
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    if (stack_[i].branchShell != shell) continue;
    if (first == stack_.size()) first = i;
    last = i + 1;
  }
  return {first, last};
}

// A shell leaves with every branch once none of its pages is on the stack; one that came onto the stack
// starts with the branch its pages are in.
void Router::syncShells() {
  for (auto it = shells_.begin(); it != shells_.end();) {
    const auto [first, last] = runOf(it->first);
    if (first != last) {
      ++it;
      continue;
    }
    for (std::vector<StackEntry>& pages : it->second.parked) closePages(pages);
    it = shells_.erase(it);
  }
  for (const StackEntry& page : stack_) {
    if (!page.branchShell || shells_.contains(page.branchShell)) continue;
    shells_.emplace(
        page.branchShell,
        BranchStacks{page.branch, std::vector<std::vector<StackEntry>>(page.branchShell->branches.size())});
  }
}

// Closes the root pages above the shell's pages, without results; true when there were any.
bool Router::bringToFront(const ShellRoute* shell) {
  const auto [first, last] = runOf(shell);
  if (first == last || last == stack_.size()) return false;
  std::vector<StackEntry> above(std::make_move_iterator(stack_.begin() + static_cast<long>(last)),
                                std::make_move_iterator(stack_.end()));
  stack_.erase(stack_.begin() + static_cast<long>(last), stack_.end());
  closePages(above);
  return true;
}

// Puts `pages` in place of the current branch's pages as the pages of branch `index`. The current branch's
// pages are parked, or close when `index` is the current branch (a reset); whatever branch `index` still kept
// closes.
void Router::showBranch(BranchStacks& branches, const ShellRoute* shell, std::size_t index,
                        std::vector<StackEntry> pages) {
  const auto [first, last] = runOf(shell);
  std::vector<StackEntry> run(std::make_move_iterator(stack_.begin() + static_cast<long>(first)),
                              std::make_move_iterator(stack_.begin() + static_cast<long>(last)));
  stack_.erase(stack_.begin() + static_cast<long>(first), stack_.begin() + static_cast<long>(last));
  if (index == branches.current) {
    closePages(run);
  } else {
    branches.parked[branches.current] = std::move(run);
  }
  std::vector<StackEntry> left = std::exchange(branches.parked[index], {});
  closePages(left);
  branches.current = index;
  stack_.insert(stack_.begin() + static_cast<long>(first), std::make_move_iterator(pages.begin()),
                std::make_move_iterator(pages.end()));
}

// The chain of a branch's initial location as go() would resolve it: its redirects may lead elsewhere.
std::vector<StackEntry> Router::branchStart(const ShellRoute& shell, std::size_t index) {
  const std::string& location = resolver_.matcher().branchLocations(shell)->at(index);
  std::vector<StackEntry> entries = resolver_.resolve(location, std::make_shared<const std::any>()).entries;
  for (StackEntry& entry : entries) entry.requested = location;
  return entries;
}

// go(): the chain replaces the whole stack, except that a chain inside a branch of a shell on the stack keeps
// that shell with its other branches (only the root pages around it go), and that the initial location of a
// branch that is not on screen brings that branch back as it was left.
void Router::placeChain(std::vector<StackEntry> entries) {
  const StackEntry& top = entries.back();
  const auto found = top.branchShell ? shells_.find(top.branchShell) : shells_.end();
  if (found == shells_.end()) {
    replaceStack(std::move(entries));
    return;
  }
  const ShellRoute* shell = found->first;
  BranchStacks& branches = found->second;
  const std::size_t index = top.branch;
  const bool restores = index != branches.current && !branches.parked[index].empty() &&
                        top.state.location() == resolver_.matcher().branchLocations(*shell)->at(index);
  const auto [first, last] = runOf(shell);
  std::vector<StackEntry> run(std::make_move_iterator(stack_.begin() + static_cast<long>(first)),
                              std::make_move_iterator(stack_.begin() + static_cast<long>(last)));
  std::vector<StackEntry> outside = std::exchange(stack_, std::move(run));  // the run's places are moved-from
  closePages(outside);
  showBranch(branches, shell, index,
             restores ? std::exchange(branches.parked[index], {}) : std::move(entries));
}

// push(): a page outside every shell with branches on the stack goes on top. A page of a branch brings its
// shell to the front and goes onto that branch, switching to it first; a branch not visited yet starts at its
// initial location beneath the page, when that leads into the branch and is not the page's own location.
void Router::placePush(StackEntry entry) {
  const auto found = entry.branchShell ? shells_.find(entry.branchShell) : shells_.end();
  if (found != shells_.end()) {
    const ShellRoute* shell = found->first;
    BranchStacks& branches = found->second;
    bringToFront(shell);
    if (entry.branch != branches.current) {
      std::vector<StackEntry> pages = std::exchange(branches.parked[entry.branch], {});
      if (pages.empty()) {
        pages = branchStart(*shell, entry.branch);
        if (!inBranch(pages.back(), shell, entry.branch)) pages.clear();
        if (!pages.empty() && pages.back().state.location() == entry.state.location()) pages.pop_back();
      }
      showBranch(branches, shell, entry.branch, std::move(pages));
    }
  }
  stack_.push_back(std::move(entry));
}

bool Router::goBranch(const ShellRoute& shell, std::size_t index, GoBranchOptions options) {
  guardNotResolving();
  const std::vector<std::string>* locations = resolver_.matcher().branchLocations(shell);
  if (!locations || index >= locations->size()) return false;
  const auto found = shells_.find(&shell);
  if (found == shells_.end()) {
    go((*locations)[index]);
    return true;
  }
  BranchStacks& branches = found->second;
  const bool current = index == branches.current;
  if (!options.initialLocation && (current || !branches.parked[index].empty())) {
    bool changed = bringToFront(&shell);
    if (!current) {
      showBranch(branches, &shell, index, std::exchange(branches.parked[index], {}));
      changed = true;
    }
    if (changed) notify();
    return true;
  }
  std::vector<StackEntry> start = branchStart(shell, index);
  if (inBranch(start.back(), &shell, index)) {
    bringToFront(&shell);
    showBranch(branches, &shell, index, std::move(start));
  } else {
    // The branch's initial location is redirected out of it (signed out, say): shown as go() shows it.
    placeChain(std::move(start));
  }
  notify();
  return true;
}

bool Router::goBranch(std::size_t index, GoBranchOptions options) {
  guardNotResolving();
  for (auto page = stack_.rbegin(); page != stack_.rend(); ++page) {
    if (page->branchShell) return goBranch(*page->branchShell, index, options);
  }
  return false;
}

std::optional<std::size_t> Router::currentBranch(const ShellRoute& shell) const {
  const auto found = shells_.find(&shell);
  if (found == shells_.end()) return std::nullopt;
  return found->second.current;
}

std::vector<StackEntry> Router::branchStack(const ShellRoute& shell, std::size_t index) const {
  const auto found = shells_.find(&shell);
  if (found == shells_.end() || index >= found->second.parked.size()) return {};
  if (index != found->second.current) return found->second.parked[index];
  const auto [first, last] = runOf(&shell);
  return {stack_.begin() + static_cast<long>(first), stack_.begin() + static_cast<long>(last)};
}

std::vector<const StackEntry*> Router::pages() const {
  std::vector<const StackEntry*> out;
  for (const StackEntry& page : stack_) out.push_back(&page);
  for (const auto& [shell, branches] : shells_) {
    for (const std::vector<StackEntry>& parked : branches.parked) {
      for (const StackEntry& page : parked) out.push_back(&page);
    }
  }
  return out;
}

}  // namespace velmora::engine
