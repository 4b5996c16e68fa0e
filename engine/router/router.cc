#include "engine/router/router.h"

#include <glib.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "engine/async/errors.h"

namespace velmora::engine {
namespace {

// Messages quote locations in their canonical (encoded) form, shortened, so that a hostile link can neither
// flood a log line nor smuggle direction controls into the error screen.
std::string quoted(const std::string& location) {
  constexpr std::size_t kShown = 200;
  if (location.size() <= kShown) return "\"" + location + "\"";
  return "\"" + location.substr(0, kShown) + "...\"";
}

std::string joinChain(const std::vector<std::string>& chain) {
  std::string text;
  for (const std::string& location : chain) {
    if (!text.empty()) text += " -> ";
    text += quoted(location);
  }
  return text;
}

// What a refresh asks for a page again: the error entry keeps the location that was asked for.
std::string askedOf(const StackEntry& page) {
  return page.isError() ? page.requested : page.state.location();
}

// The extra of navigations that carry none; one shared value, so that they cost no allocation.
const SharedExtra& noExtra() {
  static const SharedExtra none = std::make_shared<const std::any>();
  return none;
}

SharedExtra share(std::any extra) {
  if (!extra.has_value()) return noExtra();
  return std::make_shared<const std::any>(std::move(extra));
}

}  // namespace

void Router::closePages(std::vector<StackEntry>& pages) {
  for (StackEntry& page : pages) {
    if (page.result) page.result->complete({});
  }
}

Router::Router(RouterConfig config) : config_(std::move(config)), matcher_(std::move(config_.routes)) {
  config_.routes.clear();
  if (config_.redirectLimit < 0) throw std::invalid_argument("The redirect limit cannot be negative");
  if (static_cast<bool>(config_.extraCodec.encode) != static_cast<bool>(config_.extraCodec.decode)) {
    throw std::invalid_argument("An extra codec needs both its encoder and its decoder");
  }
  stack_ = resolve(config_.initialLocation, noExtra()).entries;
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
  if (resolving_) throw std::logic_error("A redirect tried to navigate; redirects return a location instead");
}

std::any Router::encodeExtra(const SharedExtra& extra) const {
  if (!config_.extraCodec.encode) return {};
  try {
    return config_.extraCodec.encode(extra);
  } catch (...) {
    g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router: the extra codec failed to encode an extra: %s",
          describeException(std::current_exception()).c_str());
    return {};
  }
}

SharedExtra Router::extraOf(const StackEntry& page) const {
  if (!config_.extraCodec.decode) return page.extra ? page.extra : noExtra();
  try {
    SharedExtra decoded = config_.extraCodec.decode(page.extraState);
    return decoded ? decoded : noExtra();
  } catch (...) {
    g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router: the extra codec failed to decode an extra: %s",
          describeException(std::current_exception()).c_str());
    return noExtra();
  }
}

Router::Resolution Router::resolve(std::string_view location, const SharedExtra& extra) {
  resolving_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{resolving_};

  // Encoded once per navigation: every page it makes keeps the same state.
  const std::any extraState = encodeExtra(extra);
  Resolution resolution;
  auto fail = [&](const std::string& message, RouteLocation uri) {
    resolution.entries = {errorEntry(message, std::move(uri), extra, extraState)};
    return std::move(resolution);
  };
  std::vector<std::string> chain;
  std::string current(location);
  int hops = 0;
  while (true) {
    RouteLocation uri;
    try {
      uri = RouteLocation::parse(current);
    } catch (const LocationError& error) {
      std::string message = std::string("The location could not be read: ") + error.what();
      if (!chain.empty()) message += " (redirected from " + quoted(chain.back()) + ")";
      return fail(message, {});
    }
    // Nothing that goes wrong while a location is matched and built may leave the router: the navigation
    // ends on the error entry instead, with the reason.
    std::string canonical;
    try {
      canonical = uri.toString();
      if (std::find(chain.begin(), chain.end(), canonical) != chain.end()) {
        chain.push_back(canonical);
        return fail("Redirect loop: " + joinChain(chain), uri);
      }
      chain.push_back(canonical);
      const std::optional<RouteMatch> match = matcher_.match(uri);
      if (!match) return fail("No route for the location " + quoted(canonical), uri);
      std::optional<std::string> next;
      try {
        next = redirectFor(*match, uri, canonical, *extra);
      } catch (...) {
        return fail(
            "A redirect failed at " + quoted(canonical) + ": " + describeException(std::current_exception()),
            uri);
      }
      if (!next) {
        resolution.entries = entriesFor(*match, uri, extra, extraState);
        return resolution;
      }
      resolution.redirected = true;
      if (++hops > config_.redirectLimit) {
        chain.push_back(*next);
        return fail("Too many redirects (more than " + std::to_string(config_.redirectLimit) +
                        "): " + joinChain(chain),
                    uri);
      }
      current = std::move(*next);
    } catch (...) {
      return fail("The location " + quoted(canonical) +
                      " could not be shown: " + describeException(std::current_exception()),
                  uri);
    }
  }
}

std::optional<std::string> Router::redirectFor(const RouteMatch& match, const RouteLocation& uri,
                                               const std::string& canonical, const std::any& extra) const {
  // A redirect to the location itself counts as none; the target is compared in canonical form.
  auto elsewhere = [&](const std::optional<std::string>& target) {
    return target && RouteLocation::parse(*target).toString() != canonical;
  };
  auto stateOf = [&](const RouteMatchLevel& level) {
    RouterState state;
    state.uri = uri;
    state.matchedLocation = level.matchedLocation;
    state.fullPath = level.fullPath;
    state.name = level.route->name;
    state.pathParameters = match.parameters;
    state.extra = extra;
    return state;
  };
  if (config_.redirect) {
    std::optional<std::string> target = config_.redirect(stateOf(match.levels.back()));
    if (elsewhere(target)) return target;
  }
  for (const RouteMatchLevel& level : match.levels) {
    if (!level.route->redirect) continue;
    std::optional<std::string> target = level.route->redirect(stateOf(level));
    if (elsewhere(target)) return target;
  }
  return std::nullopt;
}

std::vector<StackEntry> Router::entriesFor(const RouteMatch& match, const RouteLocation& uri,
                                           const SharedExtra& extra, const std::any& extraState) {
  std::vector<StackEntry> entries;
  for (const RouteMatchLevel& level : match.levels) {
    if (!level.route->screen) continue;
    StackEntry entry;
    // A parent page of the chain stands at its own location, so that popping back to it (or refreshing it)
    // lands there and not on the child's location.
    entry.state.uri = &level == &match.levels.back() ? uri : RouteLocation::parse(level.matchedLocation);
    entry.state.matchedLocation = level.matchedLocation;
    entry.state.fullPath = level.fullPath;
    entry.state.name = level.route->name;
    entry.state.pathParameters = level.parameters;
    entry.state.extra = *extra;
    entry.state.pageKey = "p" + std::to_string(nextKey_++);
    entry.extra = extra;
    entry.extraState = extraState;
    entry.route = level.route;
    entry.shells = level.shells;
    entry.branchShell = level.branchShell;
    entry.branch = level.branch;
    entry.requested = uri.toString();
    entries.push_back(std::move(entry));
  }
  if (entries.empty() || entries.back().route != match.levels.back().route) {
    return {errorEntry("The location " + quoted(uri.toString()) + " has no screen", uri, extra, extraState)};
  }
  return entries;
}

StackEntry Router::errorEntry(const std::string& message, RouteLocation uri, const SharedExtra& extra,
                              const std::any& extraState) {
  g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router: %s", message.c_str());
  StackEntry entry;
  entry.state.uri = std::move(uri);
  entry.state.extra = *extra;
  entry.extra = extra;
  entry.extraState = extraState;
  entry.state.error = message;
  entry.state.pageKey = "p" + std::to_string(nextKey_++);
  return entry;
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
  std::vector<StackEntry> entries = resolve(location, share(std::move(extra))).entries;
  for (StackEntry& entry : entries) entry.requested = std::string(location);
  placeChain(std::move(entries));
  // Set only once the new stack stands: a location that fails to resolve leaves the next change animated.
  nextAtOnce_ = atOnce;
  notify();
}

void Router::pushEntry(std::string_view location, std::any extra, std::shared_ptr<ResultSlot> slot) {
  guardNotResolving();
  StackEntry entry = std::move(resolve(location, share(std::move(extra))).entries.back());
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
  StackEntry entry = std::move(resolve(location, share(std::move(extra))).entries.back());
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
  if (resolving_) {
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
    std::vector<StackEntry> entries = freshCopy(check(asked, extraOf(stack_.back()), checks).entries);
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
    checks.emplace_back(asked, resolve(asked, extra));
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
    const Resolution& resolution = check(asked, extraOf(entry), checks);
    const StackEntry& landed = resolution.entries.back();
    if (entry.isError()) {
      stays[i] = landed.isError();
    } else if (landed.isError() && !resolution.redirected) {
      g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router: the page at %s stays as it was",
            quoted(asked).c_str());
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
    std::vector<StackEntry> entries = freshCopy(check(asked, extraOf(pages.back()), checks).entries);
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
  for (StackEntry& entry : copy) entry.state.pageKey = "p" + std::to_string(nextKey_++);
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
