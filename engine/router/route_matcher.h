#pragma once

// RouteMatcher: the router's read-only copy of the route table, checked once, and the matching of a location
// against it. A match is the chain of GoRoutes from the outermost to the innermost, each with the shells that
// enclose it (and the branch it lies in, inside a shell with branches), and the path parameters of the whole
// chain. Routes are tried in table order, depth first, the branches of a shell in their order; the first
// complete chain wins. The matcher also knows each branch's initial location, checked to lead into it.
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
  // The parameters of this route's own location: those of its path and its parents' paths, never a
  // child's, so that a parent page of a chain reads what its location names.
  PathParameters parameters;
  // The shells around this route, outermost first.
  std::vector<const ShellRoute*> shells;
  // The shell with branches around this route (null when there is none) and the index of its branch.
  const ShellRoute* branchShell = nullptr;
  std::size_t branch = 0;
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

  // The canonical initial locations of the branches of a shell of this table, one per branch; null for a
  // shell without branches or one that is not part of this table.
  const std::vector<std::string>* branchLocations(const ShellRoute& shell) const;

 private:
  struct Compiled {
    std::vector<std::string> segments;
    std::string fullPath;
  };

  // Where a route of the list lies: the shells around it, and the branch when one of them has branches.
  struct Placement {
    std::vector<const ShellRoute*> shells;
    const ShellRoute* branchShell = nullptr;
    std::size_t branch = 0;
  };

  void compile(const std::vector<Route>& routes, const std::string& parentPath, bool underGoRoute,
               bool inBranch, std::vector<std::string>& parameterNames);
  void compileBranchLocations(const std::vector<Route>& routes);
  std::string firstPathOf(const std::vector<Route>& routes) const;
  bool matchList(const std::vector<Route>& routes, const std::vector<std::string>& segments,
                 std::size_t offset, Placement& placement, std::vector<PathParameters>& levelParameters,
                 RouteMatch& out) const;

  std::vector<Route> routes_;
  std::unordered_map<const GoRoute*, Compiled> compiled_;
  std::map<std::string, std::string> namedPaths_;
  std::unordered_map<const ShellRoute*, std::vector<std::string>> branchLocations_;
};

}  // namespace velmora::engine
