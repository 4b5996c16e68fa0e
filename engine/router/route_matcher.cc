/*
 * Checks a route table once, then matches locations and builds named ones from it. The constructor
 * takes the table in, lets compile() fill compiled_ and namedPaths_, and only then runs
 * compileBranchLocations(), which needs that finished data because it calls match(). Matching
 * walks the table itself through matchList() and reads the split patterns from compiled_, while
 * namedLocation() goes the other way, from a route's full pattern to a location. compiled_ and
 * branchLocations_ are keyed by addresses inside routes_, so routes_ must not be altered once it
 * is compiled.
 */
#include "engine/router/route_matcher.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace velmora::engine {
namespace {

// Empty pieces are dropped, so "/job/:id" and "job/:id" both give "job" and ":id", and "/" gives
// nothing. A trailing slash leaves start equal to path.size(); that round finds an empty piece,
// skips it and moves start past the end, which stops the loop.
std::vector<std::string> patternSegments(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

// A bare ":" does not count as a parameter, so compile() has to refuse it separately; it would
// otherwise be matched as literal text.
bool isParameter(const std::string& segment) { return segment.size() > 1 && segment.front() == ':'; }

// The root is a special case because it already ends in a slash: "/" and "job" give "/job", while
// "/job" and ":id" give "/job/:id".
std::string joinPattern(const std::string& parent, const std::string& child) {
  if (parent.empty() || parent == "/") return "/" + child;
  return parent + "/" + child;
}

}  // namespace

RouteMatcher::RouteMatcher(std::vector<Route> routes) : routes_(std::move(routes)) {
  // Holds the parameter names of the chain being compiled; each call of compile() returns it as it
  // received it.
  std::vector<std::string> parameterNames;
  compile(routes_, "", false, false, parameterNames);
  compileBranchLocations(routes_);
}

// Checks, so that a mistake in the table fails at start instead of as a wrong screen later: top-level and
// shell child paths are absolute and nested ones relative; no segment is a bare ":" or carries "?" or "#"; a
// chain never names one parameter twice; every GoRoute shows a screen or redirects; names are unique; a shell
// has routes or branches (not both), every branch has routes, and no branch holds another shell with
// branches (one page stack per branch is all the router keeps).
void RouteMatcher::compile(const std::vector<Route>& routes, const std::string& parentPath, bool underGoRoute,
                           bool inBranch, std::vector<std::string>& parameterNames) {
  for (const Route& entry : routes) {
    if (const auto* shell = std::get_if<ShellRoute>(&entry.node)) {
      // compileBranchLocations() relies on this rule, as it does not look for shells beneath a
      // GoRoute.
      if (underGoRoute) throw std::invalid_argument("A shell route cannot sit beneath a GoRoute");
      if (shell->branches.empty()) {
        if (shell->routes.empty()) throw std::invalid_argument("A shell route needs at least one route");
        // A plain shell adds nothing to the path, so its routes are checked like top-level ones.
        // inBranch is handed on, so that a shell with branches is still found when plain shells
        // lie between it and the outer branch.
        compile(shell->routes, parentPath, false, inBranch, parameterNames);
        continue;
      }
      if (!shell->routes.empty()) throw std::invalid_argument("A shell route has either routes or branches");
      // firstPathOf() and matchList() build on this: the first reads the routes of a nested shell
      // without looking for branches, the second remembers one branch shell at a time.
      if (inBranch) {
        throw std::invalid_argument("A shell route with branches cannot sit inside the branch of another");
      }
      for (const ShellBranch& branch : shell->branches) {
        if (branch.routes.empty()) throw std::invalid_argument("A shell branch needs at least one route");
        compile(branch.routes, parentPath, false, true, parameterNames);
      }
      continue;
    }
    const auto& route = std::get<GoRoute>(entry.node);
    const bool absolute = !route.path.empty() && route.path.front() == '/';
    // The two flags have to differ. Both true is an absolute path beneath a GoRoute, both false a
    // relative one outside; an empty path is refused in either place.
    if (underGoRoute == absolute || route.path.empty()) {
      throw std::invalid_argument("Route path \"" + route.path + "\" must be " +
                                  (underGoRoute ? "relative beneath a GoRoute" : "absolute"));
    }
    if (route.path.find_first_of("?#") != std::string::npos) {
      throw std::invalid_argument("Route path \"" + route.path + "\" holds a query or fragment");
    }
    if (!route.screen && !route.redirect) {
      throw std::invalid_argument("Route \"" + route.path + "\" has neither a screen nor a redirect");
    }
    Compiled compiled;
    compiled.segments = patternSegments(route.path);
    compiled.fullPath =
        absolute ? (compiled.segments.empty() ? "/" : route.path) : joinPattern(parentPath, route.path);
    const std::size_t namesBefore = parameterNames.size();
    for (const std::string& segment : compiled.segments) {
      if (segment == ":")
        throw std::invalid_argument("Route path \"" + route.path + "\" has an unnamed parameter");
      if (!isParameter(segment)) continue;
      const std::string name = segment.substr(1);
      if (std::find(parameterNames.begin(), parameterNames.end(), name) != parameterNames.end()) {
        throw std::invalid_argument("Route path \"" + compiled.fullPath + "\" names the parameter \"" + name +
                                    "\" twice");
      }
      parameterNames.push_back(name);
    }
    // emplace() reports false when the name is already there, which is how a duplicate shows.
    // Unnamed routes stay out of the map, so there may be several of them.
    if (!route.name.empty() && !namedPaths_.emplace(route.name, compiled.fullPath).second) {
      throw std::invalid_argument("Route name \"" + route.name + "\" is used twice");
    }
    // Copied before compiled is moved away, because the child routes still need it as their parent
    // path.
    const std::string fullPath = compiled.fullPath;
    // The key is the address of the route inside routes_, the same object matchList() reaches
    // later. `route` must stay a reference, since the address of a copy would never be found
    // again.
    compiled_.emplace(&route, std::move(compiled));
    compile(route.routes, fullPath, true, inBranch, parameterNames);
    // Forgets this route's names, so that siblings may share them: "/job/:id" and "/user/:id" can
    // stand side by side, but ":id" beneath "/job/:id" is refused.
    parameterNames.resize(namesBefore);
  }
}

// The first route of a branch, depth first through plain shells: the branch's root when it names none.
std::string RouteMatcher::firstPathOf(const std::vector<Route>& routes) const {
  const Route& first = routes.front();
  if (const auto* shell = std::get_if<ShellRoute>(&first.node)) return firstPathOf(shell->routes);
  return compiled_.at(&std::get<GoRoute>(first.node)).fullPath;
}

// Every branch's initial location must be readable and lead into its own branch, so that switching to a
// branch can always start it; a mistake fails here, at start.
void RouteMatcher::compileBranchLocations(const std::vector<Route>& routes) {
  for (const Route& entry : routes) {
    const auto* shell = std::get_if<ShellRoute>(&entry.node);
    if (!shell) continue;
    // Only plain shells need a deeper look, since compile() has refused shells beneath a GoRoute
    // and branched shells inside a branch.
    if (shell->branches.empty()) {
      compileBranchLocations(shell->routes);
      continue;
    }
    std::vector<std::string> locations;
    for (std::size_t index = 0; index < shell->branches.size(); ++index) {
      const ShellBranch& branch = shell->branches[index];
      std::string text = branch.initialLocation;
      if (text.empty()) {
        text = firstPathOf(branch.routes);
        // A pattern with parameters is no usable location: "/job/:id" would be matched with the
        // text ":id" as the value of id.
        for (const std::string& segment : patternSegments(text)) {
          if (isParameter(segment)) {
            throw std::invalid_argument("Shell branch " + std::to_string(index) +
                                        " needs an initial location: " + "its first route \"" + text +
                                        "\" has parameters");
          }
        }
      }
      std::optional<RouteMatch> found;
      RouteLocation location;
      try {
        location = RouteLocation::parse(text);
        found = match(location);
      } catch (const LocationError& error) {
        throw std::invalid_argument("The initial location of shell branch " + std::to_string(index) +
                                    " cannot be read: " + error.what());
      }
      // The first match in table order wins, so a route listed earlier may take the location away
      // from this branch. Comparing the shell and index of the innermost level catches that too. A
      // successful match has at least one level, so back() is valid.
      if (!found || found->levels.back().branchShell != shell || found->levels.back().branch != index) {
        throw std::invalid_argument("The initial location \"" + text + "\" of shell branch " +
                                    std::to_string(index) + " does not lead into the branch");
      }
      // Added in branch order, so the position in the list is the branch index.
      locations.push_back(location.toString());
    }
    branchLocations_.emplace(shell, std::move(locations));
  }
}

const std::vector<std::string>* RouteMatcher::branchLocations(const ShellRoute& shell) const {
  const auto found = branchLocations_.find(&shell);
  return found == branchLocations_.end() ? nullptr : &found->second;
}

std::optional<RouteMatch> RouteMatcher::match(const RouteLocation& location) const {
  RouteMatch result;
  Placement placement;
  std::vector<PathParameters> levelParameters;
  if (!matchList(routes_, location.segments(), 0, placement, levelParameters, result)) return std::nullopt;
  // levelParameters runs parallel to levels and holds what each route captured itself. Summing
  // from the outside in gives a level its own and its parents' values: with "/job/:id" and a child
  // "task/:n", the first level gets id and the second id and n. No value is lost in insert(), as
  // names do not repeat within a chain.
  for (std::size_t i = 0; i < result.levels.size(); ++i) {
    result.parameters.insert(levelParameters[i].begin(), levelParameters[i].end());
    result.levels[i].parameters = result.parameters;
  }
  return result;
}

// Searches depth first and leaves the finished chain in `out` when it returns true. On false,
// placement, levelParameters and out are back to what they were on entry, which is what lets the
// caller go on with its next route; any new exit has to keep that.
bool RouteMatcher::matchList(const std::vector<Route>& routes, const std::vector<std::string>& segments,
                             std::size_t offset, Placement& placement,
                             std::vector<PathParameters>& levelParameters, RouteMatch& out) const {
  for (const Route& entry : routes) {
    if (const auto* shell = std::get_if<ShellRoute>(&entry.node)) {
      placement.shells.push_back(shell);
      bool matched = false;
      if (shell->branches.empty()) {
        matched = matchList(shell->routes, segments, offset, placement, levelParameters, out);
      } else {
        for (std::size_t index = 0; index < shell->branches.size() && !matched; ++index) {
          // Set before the attempt, because each level copies the placement at the moment it is
          // added.
          placement.branchShell = shell;
          placement.branch = index;
          matched =
              matchList(shell->branches[index].routes, segments, offset, placement, levelParameters, out);
        }
        // Null is also the value from before the loop, since a branched shell never lies inside
        // another's branch.
        if (!matched) {
          placement.branchShell = nullptr;
          placement.branch = 0;
        }
      }
      if (matched) return true;
      placement.shells.pop_back();
      continue;
    }
    const auto& route = std::get<GoRoute>(entry.node);
    const Compiled& compiled = compiled_.at(&route);
    // Too few segments are left for this pattern; skipping it here also keeps the index into
    // segments below in range.
    if (offset + compiled.segments.size() > segments.size()) continue;
    PathParameters parameters;
    bool fits = true;
    for (std::size_t i = 0; i < compiled.segments.size() && fits; ++i) {
      const std::string& pattern = compiled.segments[i];
      const std::string& actual = segments[offset + i];
      if (isParameter(pattern)) {
        parameters.emplace(pattern.substr(1), actual);
      } else {
        // Literal text is compared exactly and with the decoded segment, so a pattern "a b"
        // matches "/a%20b".
        fits = pattern == actual;
      }
    }
    if (!fits) continue;
    const std::size_t end = offset + compiled.segments.size();
    RouteMatchLevel level;
    level.route = &route;
    level.fullPath = compiled.fullPath;
    level.shells = placement.shells;
    level.branchShell = placement.branchShell;
    level.branch = placement.branch;
    // The location up to this route, without query or fragment: in "/job/J-42/edit" a route that
    // ends after two segments gets "/job/J-42".
    level.matchedLocation =
        RouteLocation({segments.begin(), segments.begin() + static_cast<long>(end)}, {}).path();
    out.levels.push_back(std::move(level));
    levelParameters.push_back(std::move(parameters));
    // With all segments used the chain is complete and children are not tried. Otherwise they
    // continue from `end`; when none completes the chain, both lists drop this level together and
    // the next sibling gets its turn. A "/" route uses no segments, so it fits any location and
    // passes all of it to its children.
    if (end == segments.size()) return true;
    if (matchList(route.routes, segments, end, placement, levelParameters, out)) return true;
    out.levels.pop_back();
    levelParameters.pop_back();
  }
  return false;
}

std::string RouteMatcher::namedLocation(const std::string& name, const PathParameters& parameters,
                                        const QueryParameters& query) const {
  const auto found = namedPaths_.find(name);
  if (found == namedPaths_.end()) throw std::invalid_argument("No route is named \"" + name + "\"");
  std::vector<std::string> segments;
  for (const std::string& segment : patternSegments(found->second)) {
    if (!isParameter(segment)) {
      segments.push_back(segment);
      continue;
    }
    const auto value = parameters.find(segment.substr(1));
    // An empty value would make an empty segment, which parsing drops, so the location would lead
    // to another route.
    if (value == parameters.end() || value->second.empty()) {
      throw std::invalid_argument("Route \"" + name + "\" needs the parameter \"" + segment.substr(1) + "\"");
    }
    // The value stays one segment whatever it holds: "a/b" for id in "/job/:id" gives
    // "/job/a%2Fb".
    segments.push_back(value->second);
  }
  return RouteLocation(std::move(segments), query).toString();
}

}  // namespace velmora::engine
