/*
 * Works out the pages for a location, or one error page with the reason. resolve() loops: it
 * parses the current text, matches it and asks redirectFor() for another target, then either
 * starts again with that target or lets entriesFor() build an entry for each matched route with a
 * screen. Failures end in errorEntry(), which also logs them. Entries of both kinds draw their
 * keys from nextKey_, and resolving_ is set while resolve() runs.
 */
#include "engine/router/route_resolver.h"

#include <glib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/async/errors.h"

namespace velmora::engine {
namespace {

// Gives, for example, "/a" -> "/b" -> "/a" with each location in quotes.
std::string joinChain(const std::vector<std::string>& chain) {
  std::string text;
  for (const std::string& location : chain) {
    if (!text.empty()) text += " -> ";
    text += RouteResolver::quoted(location);
  }
  return text;
}

}  // namespace

// Messages quote locations in their canonical (encoded) form, shortened, so that a hostile link can neither
// flood a log line nor smuggle direction controls into the error screen.
std::string RouteResolver::quoted(const std::string& location) {
  constexpr std::size_t kShown = 200;
  if (location.size() <= kShown) return "\"" + location + "\"";
  return "\"" + location.substr(0, kShown) + "...\"";
}

// The extra of navigations that carry none; one shared value, so that they cost no allocation.
const SharedExtra& RouteResolver::noExtra() {
  static const SharedExtra none = std::make_shared<const std::any>();
  return none;
}

SharedExtra RouteResolver::share(std::any extra) {
  // Either way the result is not null, which resolve() needs because it dereferences the extra.
  if (!extra.has_value()) return noExtra();
  return std::make_shared<const std::any>(std::move(extra));
}

RouteResolver::RouteResolver(RouterConfig& config)
    : matcher_(std::move(config.routes)),
      redirect_(std::move(config.redirect)),
      redirectLimit_(config.redirectLimit),
      extraCodec_(std::move(config.extraCodec)) {
  // A moved-from vector is valid but its content is unspecified; clearing it leaves the caller's
  // table surely empty.
  config.routes.clear();
  // Zero is allowed and means that the first redirect to another location ends on the error entry.
  if (redirectLimit_ < 0) throw std::invalid_argument("The redirect limit cannot be negative");
  if (static_cast<bool>(extraCodec_.encode) != static_cast<bool>(extraCodec_.decode)) {
    throw std::invalid_argument("An extra codec needs both its encoder and its decoder");
  }
}

// The counter only goes up, so a key is not given out again even when the entry made with it is
// dropped.
std::string RouteResolver::nextPageKey() { return "p" + std::to_string(nextKey_++); }

std::any RouteResolver::encodeExtra(const SharedExtra& extra) const {
  if (!extraCodec_.encode) return {};
  try {
    return extraCodec_.encode(extra);
  } catch (...) {
    g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router: the extra codec failed to encode an extra: %s",
          describeException(std::current_exception()).c_str());
    // A failing encoder costs the page its state but not the navigation; the result is the same as
    // without a codec.
    return {};
  }
}

SharedExtra RouteResolver::extraOf(const StackEntry& page) const {
  if (!extraCodec_.decode) return page.extra ? page.extra : noExtra();
  try {
    // With a codec the saved state alone counts and page.extra is not consulted. After a failed
    // encoding the decoder is handed an empty std::any. A null result is replaced, so callers can
    // dereference what they get.
    SharedExtra decoded = extraCodec_.decode(page.extraState);
    return decoded ? decoded : noExtra();
  } catch (...) {
    g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router: the extra codec failed to decode an extra: %s",
          describeException(std::current_exception()).c_str());
    return noExtra();
  }
}

// `extra` must not be null; noExtra() stands for a navigation without one.
RouteResolution RouteResolver::resolve(std::string_view location, const SharedExtra& extra) {
  resolving_ = true;
  // Clears the flag on every way out of the function, of which there are many.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{resolving_};

  // Encoded once per navigation: every page it makes keeps the same state.
  const std::any extraState = encodeExtra(extra);
  RouteResolution resolution;
  // `redirected` keeps the value earlier hops gave it, so an error reached through a redirect
  // still reports it. The explicit move is needed because resolution is captured by reference and
  // would otherwise be copied.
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
      // Compared in canonical form, so different spellings of one location count as the same. If
      // "/a" leads to "/b" and that back to "/a", the second "/a" is found here and added once
      // more, so that the message shows the full circle.
      if (std::find(chain.begin(), chain.end(), canonical) != chain.end()) {
        chain.push_back(canonical);
        return fail("Redirect loop: " + joinChain(chain), uri);
      }
      chain.push_back(canonical);
      const std::optional<RouteMatch> match = matcher_.match(uri);
      if (!match) return fail("No route for the location " + quoted(canonical), uri);
      std::optional<std::string> next;
      // Caught apart from the outer handler, so that the message names the redirect as the cause.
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
      // With a limit of 5, five redirects are followed and the sixth makes hops 6 and ends here.
      if (++hops > redirectLimit_) {
        chain.push_back(*next);
        return fail(
            "Too many redirects (more than " + std::to_string(redirectLimit_) + "): " + joinChain(chain),
            uri);
      }
      // The next round resolves the target from the start, global redirect included, with the same
      // extra and encoded state.
      current = std::move(*next);
    } catch (...) {
      return fail("The location " + quoted(canonical) +
                      " could not be shown: " + describeException(std::current_exception()),
                  uri);
    }
  }
}

std::optional<std::string> RouteResolver::redirectFor(const RouteMatch& match, const RouteLocation& uri,
                                                      const std::string& canonical,
                                                      const std::any& extra) const {
  // A redirect to the location itself counts as none; the target is compared in canonical form.
  auto elsewhere = [&](const std::optional<std::string>& target) {
    // Without this comparison, a redirect that sends everyone to "/login" would end in a redirect
    // loop on "/login" itself. A target that cannot be parsed throws from here, and resolve()
    // reports it as a failed redirect.
    return target && RouteLocation::parse(*target).toString() != canonical;
  };
  auto stateOf = [&](const RouteMatchLevel& level) {
    RouterState state;
    state.uri = uri;
    state.matchedLocation = level.matchedLocation;
    state.fullPath = level.fullPath;
    state.name = level.route->name;
    // Redirects see the parameters of the whole chain, even on an outer route, unlike the pages
    // built in entriesFor().
    state.pathParameters = match.parameters;
    state.extra = extra;
    return state;
  };
  if (redirect_) {
    // The global redirect is called once per round and sees the innermost route. If it names no
    // other location, the route-level ones still run.
    std::optional<std::string> target = redirect_(stateOf(match.levels.back()));
    if (elsewhere(target)) return target;
  }
  for (const RouteMatchLevel& level : match.levels) {
    if (!level.route->redirect) continue;
    std::optional<std::string> target = level.route->redirect(stateOf(level));
    if (elsewhere(target)) return target;
  }
  return std::nullopt;
}

std::vector<StackEntry> RouteResolver::entriesFor(const RouteMatch& match, const RouteLocation& uri,
                                                  const SharedExtra& extra, const std::any& extraState) {
  std::vector<StackEntry> entries;
  for (const RouteMatchLevel& level : match.levels) {
    // A route without a screen adds no page, but its children may still add theirs.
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
    entry.state.pageKey = nextPageKey();
    entry.extra = extra;
    entry.extraState = extraState;
    entry.route = level.route;
    entry.shells = level.shells;
    entry.branchShell = level.branchShell;
    entry.branch = level.branch;
    // Parent pages carry the full location here too, although their own uri stops at their part of
    // the path.
    entry.requested = uri.toString();
    entries.push_back(std::move(entry));
  }
  // The innermost route must have a screen itself; otherwise a parent page would appear in place
  // of the location asked for. The empty check comes first because back() is undefined on an empty
  // vector.
  if (entries.empty() || entries.back().route != match.levels.back().route) {
    return {errorEntry("The location " + quoted(uri.toString()) + " has no screen", uri, extra, extraState)};
  }
  return entries;
}

StackEntry RouteResolver::errorEntry(const std::string& message, RouteLocation uri, const SharedExtra& extra,
                                     const std::any& extraState) {
  // The message is passed as an argument and not as the format, since encoded locations contain
  // "%" signs.
  g_log("velmora-engine", G_LOG_LEVEL_WARNING, "router: %s", message.c_str());
  StackEntry entry;
  entry.state.uri = std::move(uri);
  entry.state.extra = *extra;
  entry.extra = extra;
  entry.extraState = extraState;
  // Apart from the key, the error text and the extra are what this entry carries; route and shells
  // keep their defaults, as no matched route stands behind it.
  entry.state.error = message;
  entry.state.pageKey = nextPageKey();
  return entry;
}

}  // namespace velmora::engine
