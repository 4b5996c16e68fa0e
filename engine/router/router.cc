#include "engine/router/router.h"

#include <glib.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "engine/async/errors.h"

namespace velmora::engine {
namespace {
// What a refresh asks for a page again: the error entry keeps the location that was asked for.
std::string askedOf(const StackEntry& page) {
  return page.isError() ? page.requested : page.state.location();
}

}  // namespace

void Router::closePages(std::vector<StackEntry>& pages) {
  for (StackEntry& page : pages) {
    if (page.result) page.result->complete({});
  }
}

Router::Router(RouterConfig config) : config_(std::move(config)), resolver_(config_) {
  stack_ = resolver_.resolve(config_.initialLocation, RouteResolver::noExtra()).entries;
  syncShells();
  notifiedLocation_ = location();
  for (const RefreshSource& source : config_.refreshSources) {
    refreshSubscriptions_.push_back(source([this] { refresh(); }));
  }
}

Router::~Router() {
  refreshSubscriptions_.clear();
  closePages(stack_);
  for (auto& [shell, branches] : shells_) {
    for (std::vector<StackEntry>& pages : branches.parked) closePages(pages);
  }
}

void Router::guardNotResolving() const {
  if (resolver_.resolving())
    throw std::logic_error("A redirect tried to navigate; redirects return a location instead");
}

// Every page of the old stack leaves, and with them every shell that has no page on the new one.
void Router::replaceStack(std::vector<StackEntry> entries) {
  std::vector<StackEntry> old = std::exchange(stack_, std::move(entries));
  closePages(old);
  syncShells();
}

void Router::go(std::string_view location, std::any extra) { goTo(location, std::move(extra), false); }

void Router::goAtOnce(std::string_view location, std::any extra) { goTo(location, std::move(extra), true); }

void Router::goTo(std::string_view location, std::any extra, bool atOnce) {
  guardNotResolving();
  std::vector<StackEntry> entries =
      resolver_.resolve(location, RouteResolver::share(std::move(extra))).entries;
  for (StackEntry& entry : entries) entry.requested = std::string(location);
  placeChain(std::move(entries));
  // Set only once the new stack stands: a location that fails to resolve leaves the next change animated.
  nextAtOnce_ = atOnce;
  notify();
}

void Router::pushEntry(std::string_view location, std::any extra, std::shared_ptr<ResultSlot> slot) {
  guardNotResolving();
  StackEntry entry =
      std::move(resolver_.resolve(location, RouteResolver::share(std::move(extra))).entries.back());
  entry.pushed = true;
  entry.requested = std::string(location);
  entry.result = std::move(slot);
  placePush(std::move(entry));
  notify();
}

std::string Router::push(std::string_view location, std::any extra) {
  pushEntry(location, std::move(extra), nullptr);
  return stack_.back().pageKey();
}

// The page on screen leaves its own stack and its pusher waits for the new page, wherever that goes: in place
// when both belong to one navigator, else onto the navigator of the new page.
void Router::replace(std::string_view location, std::any extra) {
  guardNotResolving();
  StackEntry entry =
      std::move(resolver_.resolve(location, RouteResolver::share(std::move(extra))).entries.back());
  entry.requested = std::string(location);
  StackEntry top = std::move(stack_.back());
  stack_.pop_back();
  entry.pushed = top.pushed;
  entry.result = std::move(top.result);
  placePush(std::move(entry));
  notify();
}

bool Router::canPop() const { return root_.canPop() || stack_.size() > 1; }

bool Router::pop(std::any result) {
  guardNotResolving();
  if (root_.pop(result)) return true;
  if (stack_.size() <= 1) return false;
  StackEntry entry = std::move(stack_.back());
  stack_.pop_back();
  if (entry.result) entry.result->complete(std::move(result));
  notify();
  return true;
}

void Router::popOrGo(std::string_view fallbackLocation, std::any result) {
  if (!pop(std::move(result))) go(fallbackLocation);
}

// A page of a branch not on screen may go even while the stack holds one page.
bool Router::remove(std::string_view pageKey) {
  guardNotResolving();
  auto keyed = [&](const StackEntry& e) { return e.pageKey() == pageKey; };
  std::vector<StackEntry>* pages = nullptr;
  if (std::any_of(stack_.begin(), stack_.end(), keyed)) {
    if (stack_.size() <= 1) return false;
    pages = &stack_;
  }
  for (auto& [shell, branches] : shells_) {
    for (std::vector<StackEntry>& parked : branches.parked) {
      if (!pages && std::any_of(parked.begin(), parked.end(), keyed)) pages = &parked;
    }
  }
  if (!pages) return false;
  const auto found = std::find_if(pages->begin(), pages->end(), keyed);
  StackEntry entry = std::move(*found);
  pages->erase(found);
  if (entry.result) entry.result->complete({});
  notify();
  return true;
}

void Router::refresh() {
  if (resolver_.resolving()) {
    // A redirect changed the state it reads; the stack is checked again once the current navigation is done.
    refreshPending_ = true;
    return;
  }
  refreshPending_ = false;
  // Every stack is checked by the same rule (see staying()); a redirect chain that then fails leaves the page
  // on screen on the error entry, as the same go() would.
  Checks checks;
  bool changed = false;
  // The branches not on screen first, so that a redirect of the page on screen into one of them finds it
  // checked already.
  for (auto& [shell, branches] : shells_) {
    for (std::size_t index = 0; index < branches.parked.size(); ++index) {
      if (index == branches.current) continue;
      changed = recheckBranch(*shell, index, branches.parked[index], checks) || changed;
    }
  }
  const std::vector<bool> stays = staying(stack_, checks);
  if (!stays.back()) {
    // The page on screen is redirected: the stack becomes the chain of where it leads, as go() would make
    // it. When that chain lands in a shell on the stack, the branch on screen is checked first as any branch
    // not on screen is, since go() may park it.
    const std::string asked = askedOf(stack_.back());
    std::vector<StackEntry> entries =
        freshCopy(check(asked, resolver_.extraOf(stack_.back()), checks).entries);
    for (StackEntry& entry : entries) entry.requested = asked;
    if (const auto found = shells_.find(entries.back().branchShell); found != shells_.end()) {
      const auto [first, last] = runOf(found->first);
      std::vector<StackEntry> run(std::make_move_iterator(stack_.begin() + static_cast<long>(first)),
                                  std::make_move_iterator(stack_.begin() + static_cast<long>(last)));
      stack_.erase(stack_.begin() + static_cast<long>(first), stack_.begin() + static_cast<long>(last));
      recheckBranch(*found->first, found->second.current, run, checks);
      stack_.insert(stack_.begin() + static_cast<long>(first), std::make_move_iterator(run.begin()),
                    std::make_move_iterator(run.end()));
    }
    placeChain(std::move(entries));
    notify();
    return;
  }
  if (std::all_of(stays.begin(), stays.end(), [](bool s) { return s; })) {
    if (changed) notify();
    return;
  }
  std::vector<StackEntry> kept;
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    if (stays[i]) {
      kept.push_back(std::move(stack_[i]));
    } else if (stack_[i].result) {
      stack_[i].result->complete({});
    }
  }
  stack_ = std::move(kept);
  notify();
}

const Router::Resolution& Router::check(const std::string& asked, const SharedExtra& extra, Checks& checks) {
  auto found = std::find_if(checks.begin(), checks.end(), [&](const auto& r) { return r.first == asked; });
  if (found == checks.end()) {
    checks.emplace_back(asked, resolver_.resolve(asked, extra));
    found = std::prev(checks.end());
  }
  return found->second;
}

// A page stays when its location still lands on itself. A page whose own location fails to resolve again (it
// cannot be read, matched or built, or its own redirect fails) stays as it is: that failure says nothing
// about where the page should be instead, and a page that was fine never turns into the error page by being
// checked again. Only redirects that lead away from a page remove it.
std::vector<bool> Router::staying(const std::vector<StackEntry>& pages, Checks& checks) {
  std::vector<bool> stays(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const StackEntry& entry = pages[i];
    const std::string asked = askedOf(entry);
    const Resolution& resolution = check(asked, resolver_.extraOf(entry), checks);
    const StackEntry& landed = resolution.entries.back();
    if (entry.isError()) {
      stays[i] = landed.isError();
    } else if (landed.isError() && !resolution.redirected) {
      g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router: the page at %s stays as it was",
            RouteResolver::quoted(asked).c_str());
      stays[i] = true;
    } else {
      stays[i] = !landed.isError() && landed.state.location() == asked;
    }
  }
  return stays;
}

// A branch not on screen keeps the pages that pass. When its top page is redirected away, the branch starts
// again: at the chain of the new location when that lies in the same branch, otherwise at its initial
// location once it is shown again (an empty stack).
bool Router::recheckBranch(const ShellRoute& shell, std::size_t index, std::vector<StackEntry>& pages,
                           Checks& checks) {
  if (pages.empty()) return false;
  const std::vector<bool> stays = staying(pages, checks);
  if (std::all_of(stays.begin(), stays.end(), [](bool s) { return s; })) return false;
  if (!stays.back()) {
    const std::string asked = askedOf(pages.back());
    std::vector<StackEntry> entries =
        freshCopy(check(asked, resolver_.extraOf(pages.back()), checks).entries);
    closePages(pages);
    pages.clear();
    if (entries.back().branchShell == &shell && entries.back().branch == index) {
      for (StackEntry& entry : entries) entry.requested = asked;
      pages = std::move(entries);
    }
    return true;
  }
  std::vector<StackEntry> kept;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (stays[i]) {
      kept.push_back(std::move(pages[i]));
    } else if (pages[i].result) {
      pages[i].result->complete({});
    }
  }
  pages = std::move(kept);
  return true;
}

// Checks are shared by every stack, so a resolution that becomes pages more than once gets new page keys
// each time.
std::vector<StackEntry> Router::freshCopy(const std::vector<StackEntry>& entries) {
  std::vector<StackEntry> copy = entries;
  for (StackEntry& entry : copy) entry.state.pageKey = resolver_.nextPageKey();
  return copy;
}

// Listeners may navigate; a change made during a round is announced by another round after it, so every
// listener ends on the newest stack and location, in order.
void Router::notify() {
  changedAtOnce_ = std::exchange(nextAtOnce_, false);
  syncShells();
  if (notifying_) {
    renotify_ = true;
    return;
  }
  notifying_ = true;
  do {
    renotify_ = false;
    stackChanges_.emit();
    if (renotify_) continue;
    const std::string current = location();
    if (current != notifiedLocation_) {
      notifiedLocation_ = current;
      // A form with edits left open over another page asks whether they go.
      root_.dismissGuarded();
      locationChanges_.emit(current);
    }
  } while (renotify_);
  notifying_ = false;
  if (refreshPending_) refresh();
}

}  // namespace velmora::engine
