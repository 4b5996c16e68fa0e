#pragma once

// RouteResolver: the route table side of Router. It turns a location into the stack entries its matched
// chain shows, running the global redirect and then the route-level redirects from the outermost matched
// route to the innermost (the first that names another location wins, and that location is resolved again).
// Every failure (more than the redirect limit in a row, a location seen twice in one chain, a location
// without a route or without a screen, an unreadable location, a failing redirect or any other failure while
// a location is matched and built) ends on one error entry whose state carries the reason, so resolve()
// never throws. It also gives every page its key and keeps the extra codec, so that each page holds the
// codec's state of its extra. The Router owns one and keeps the stacks of pages it resolved.

#include <any>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/router/route_location.h"
#include "engine/router/route_matcher.h"
#include "engine/router/router_config.h"
#include "engine/router/stack_entry.h"

namespace velmora::engine {

// The entries a location leads to (never empty; the error entry when it fails), and whether redirects led
// away from the location asked for.
struct RouteResolution {
  std::vector<StackEntry> entries;
  bool redirected = false;
};

class RouteResolver {
 public:
  // Takes the route table, the redirects and the extra codec out of `config`. Throws std::invalid_argument
  // for a malformed table, a negative redirect limit or a codec with only one of its two halves.
  explicit RouteResolver(RouterConfig& config);

  // Never throws: every failure ends on the error entry.
  RouteResolution resolve(std::string_view location, const SharedExtra& extra);
  // True while resolve() runs, so that a redirect that tries to navigate can be refused.
  bool resolving() const { return resolving_; }
  // The extra a refresh checks a page with (decoded from its state when there is a codec). Never throws.
  SharedExtra extraOf(const StackEntry& page) const;
  // A key no page had before ("p1", "p2", ...).
  std::string nextPageKey();
  const RouteMatcher& matcher() const { return matcher_; }

  // The extra of navigations that carry none (one shared value, so that they cost no allocation), and an
  // extra given with a navigation as the pages share it.
  static const SharedExtra& noExtra();
  static SharedExtra share(std::any extra);
  // A location as messages quote it: in canonical (encoded) form and shortened, so that a hostile link can
  // neither flood a log line nor smuggle direction controls into the error screen.
  static std::string quoted(const std::string& location);

 private:
  std::optional<std::string> redirectFor(const RouteMatch& match, const RouteLocation& uri,
                                         const std::string& canonical, const std::any& extra) const;
  std::vector<StackEntry> entriesFor(const RouteMatch& match, const RouteLocation& uri,
                                     const SharedExtra& extra, const std::any& extraState);
  StackEntry errorEntry(const std::string& message, RouteLocation uri, const SharedExtra& extra,
                        const std::any& extraState);
  // The extra codec's state of an extra (empty without a codec). Never throws.
  std::any encodeExtra(const SharedExtra& extra) const;

  RouteMatcher matcher_;
  RouteRedirect redirect_;
  int redirectLimit_ = 5;
  ExtraCodec extraCodec_;
  std::size_t nextKey_ = 1;
  bool resolving_ = false;
};

}  // namespace velmora::engine
