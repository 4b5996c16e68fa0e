#pragma once

// RouteMatcher: the router's read-only copy of the route table, checked once, and the matching of a location
// against it. A match is the chain of GoRoutes from the outermost to the innermost, each with the shells that
// enclose it, and the path parameters of the whole chain. Routes are tried in table order, depth first; the
// first complete chain wins.
//
// The matcher owns the table; the route pointers it hands out live as long as the matcher.

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/router/route.h"
#include "engine/router/route_location.h"
#include "engine/router/router_state.h"

namespace velmora::engine {

struct RouteMatchLevel {
  const GoRoute* route = nullptr;
  std::string matchedLocation;
  std::string fullPath;
  // The shells around this route, outermost first.
  std::vector<const ShellRoute*> shells;
};

struct RouteMatch {
  std::vector<RouteMatchLevel> levels;
  PathParameters parameters;
};

class RouteMatcher {
 public:
  // Throws std::invalid_argument for a malformed table (see the checks in the implementation).
  explicit RouteMatcher(std::vector<Route> routes);
  RouteMatcher(const RouteMatcher&) = delete;
  RouteMatcher& operator=(const RouteMatcher&) = delete;

  std::optional<RouteMatch> match(const RouteLocation& location) const;

  // The location of a named route with its parameters put in as single encoded segments. Throws
  // std::invalid_argument for an unknown name or a missing or empty parameter.
  std::string namedLocation(const std::string& name, const PathParameters& parameters,
                            const QueryParameters& query) const;

 private:
  struct Compiled {
    std::vector<std::string> segments;
    std::string fullPath;
  };

  void compile(const std::vector<Route>& routes, const std::string& parentPath, bool underGoRoute,
               std::vector<std::string>& parameterNames);
  bool matchList(const std::vector<Route>& routes, const std::vector<std::string>& segments,
                 std::size_t offset, std::vector<const ShellRoute*>& shells,
                 std::vector<PathParameters>& levelParameters, RouteMatch& out) const;

  std::vector<Route> routes_;
  std::unordered_map<const GoRoute*, Compiled> compiled_;
  std::map<std::string, std::string> namedPaths_;
};

}  // namespace velmora::engine
