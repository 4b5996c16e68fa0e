#include "engine/router/route_matcher.h"

#include <algorithm>
#include <stdexcept>

namespace velmora::engine {
namespace {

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

bool isParameter(const std::string& segment) { return segment.size() > 1 && segment.front() == ':'; }

std::string joinPattern(const std::string& parent, const std::string& child) {
  if (parent.empty() || parent == "/") return "/" + child;
  return parent + "/" + child;
}

}  // namespace

RouteMatcher::RouteMatcher(std::vector<Route> routes) : routes_(std::move(routes)) {
  std::vector<std::string> parameterNames;
  compile(routes_, "", false, parameterNames);
}

// Checks, so that a mistake in the table fails at start instead of as a wrong screen later: top-level and
// shell child paths are absolute and nested ones relative; no segment is a bare ":" or carries "?" or "#"; a
// chain never names one parameter twice; every GoRoute shows a screen or redirects; names are unique; a shell
// has routes.
void RouteMatcher::compile(const std::vector<Route>& routes, const std::string& parentPath, bool underGoRoute,
                           std::vector<std::string>& parameterNames) {
  for (const Route& entry : routes) {
    if (const auto* shell = std::get_if<ShellRoute>(&entry.node)) {
      if (underGoRoute) throw std::invalid_argument("A shell route cannot sit beneath a GoRoute");
      if (shell->routes.empty()) throw std::invalid_argument("A shell route needs at least one route");
      compile(shell->routes, parentPath, false, parameterNames);
      continue;
    }
    const auto& route = std::get<GoRoute>(entry.node);
    const bool absolute = !route.path.empty() && route.path.front() == '/';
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
    if (!route.name.empty() && !namedPaths_.emplace(route.name, compiled.fullPath).second) {
      throw std::invalid_argument("Route name \"" + route.name + "\" is used twice");
    }
    const std::string fullPath = compiled.fullPath;
    compiled_.emplace(&route, std::move(compiled));
    compile(route.routes, fullPath, true, parameterNames);
    parameterNames.resize(namesBefore);
  }
}

std::optional<RouteMatch> RouteMatcher::match(const RouteLocation& location) const {
  RouteMatch result;
  std::vector<const ShellRoute*> shells;
  std::vector<PathParameters> levelParameters;
  if (!matchList(routes_, location.segments(), 0, shells, levelParameters, result)) return std::nullopt;
  for (auto& parameters : levelParameters) result.parameters.merge(parameters);
  return result;
}

bool RouteMatcher::matchList(const std::vector<Route>& routes, const std::vector<std::string>& segments,
                             std::size_t offset, std::vector<const ShellRoute*>& shells,
                             std::vector<PathParameters>& levelParameters, RouteMatch& out) const {
  for (const Route& entry : routes) {
    if (const auto* shell = std::get_if<ShellRoute>(&entry.node)) {
      shells.push_back(shell);
      if (matchList(shell->routes, segments, offset, shells, levelParameters, out)) return true;
      shells.pop_back();
      continue;
    }
    const auto& route = std::get<GoRoute>(entry.node);
    const Compiled& compiled = compiled_.at(&route);
    if (offset + compiled.segments.size() > segments.size()) continue;
    PathParameters parameters;
    bool fits = true;
    for (std::size_t i = 0; i < compiled.segments.size() && fits; ++i) {
      const std::string& pattern = compiled.segments[i];
      const std::string& actual = segments[offset + i];
      if (isParameter(pattern)) {
        parameters.emplace(pattern.substr(1), actual);
      } else {
        fits = pattern == actual;
      }
    }
    if (!fits) continue;
    const std::size_t end = offset + compiled.segments.size();
    RouteMatchLevel level;
    level.route = &route;
    level.fullPath = compiled.fullPath;
    level.shells = shells;
    level.matchedLocation =
        RouteLocation({segments.begin(), segments.begin() + static_cast<long>(end)}, {}).path();
    out.levels.push_back(std::move(level));
    levelParameters.push_back(std::move(parameters));
    if (end == segments.size()) return true;
    if (matchList(route.routes, segments, end, shells, levelParameters, out)) return true;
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
    if (value == parameters.end() || value->second.empty()) {
      throw std::invalid_argument("Route \"" + name + "\" needs the parameter \"" + segment.substr(1) + "\"");
    }
    segments.push_back(value->second);
  }
  return RouteLocation(std::move(segments), query).toString();
}

}  // namespace velmora::engine
