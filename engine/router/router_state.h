#pragma once

// RouterState: what a screen, a frame and a redirect learn about one matched route: the location, the part of
// it that the route matched, the route's full pattern, the decoded path and query parameters and the extra
// carried with the navigation. A value: copied into every stack entry and handed to builders and redirects.

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/router/route_location.h"

namespace velmora::engine {

using PathParameters = std::map<std::string, std::string, std::less<>>;

// The extra of one navigation, shared by every page made from it (the pages of a go() chain, and the pages a
// refresh puts in their place), so that an extra codec can tell one extra object from another by its address.
using SharedExtra = std::shared_ptr<const std::any>;

struct RouterState {
  // The whole location, canonical (for a parent page of a go() chain: its own part of it, without query).
  RouteLocation uri;
  // The part of the path that this route matched ("/build/calling" for ":capability" beneath "/build").
  std::string matchedLocation;
  // The route's full pattern ("/build/:capability").
  std::string fullPath;
  // The route's name, empty when it has none.
  std::string name;
  // Decoded once; a value may hold "/" or ".." as plain text.
  PathParameters pathParameters;
  // Any value given with the navigation; empty when none was.
  std::any extra;
  // Unique per stack entry; empty in the states given to redirects.
  std::string pageKey;
  // Set only on the error entry: why the location could not be shown.
  std::optional<std::string> error;

  std::string location() const { return uri.toString(); }
  std::string path() const { return uri.path(); }
  const QueryParameters& queryParameters() const { return uri.query(); }

  // The empty text when the route has no such parameter.
  std::string pathParameter(std::string_view key) const;
  // The first value given for the key.
  std::optional<std::string> queryParameter(std::string_view key) const;

  // The extra when it holds a T, otherwise null.
  template <typename T>
  const T* extraAs() const {
    return std::any_cast<T>(&extra);
  }
};

}  // namespace velmora::engine
