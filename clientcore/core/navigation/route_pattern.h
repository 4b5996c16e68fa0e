#pragma once

// RoutePattern: a path of the route table with `Parameters` segments that stand for a value
// ("/conversation/:id"). The table declares its route with pattern(); a navigation builds the location of one
// page by calling the pattern with the values, each percent-encoded as exactly one segment the way the
// router reads its locations (engine::RouteLocation::encodeSegment), so an identifier that holds "/", "?",
// "#", "%" or is "..", never becomes path structure and reads back as the same value. Patterns are made only
// at compile time from a well-formed literal with exactly `Parameters` parameters, and the number of values a
// call takes is checked by the compiler.
//
//   GoRoute{.path = std::string(routes::conversation.pattern()), ...}
//   router.push(routes::conversation("c/../1"));            // "/conversation/c%2F..%2F1"
//   routes::job.section().contains(path)                   // a page under "/job"
//
// A value that is empty, or holds a NUL character (which no location can carry), is refused with
// engine::LocationError: the callers check identifiers from outside before they build a location.

#include <array>
#include <concepts>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "clientcore/core/navigation/route_path.h"
#include "clientcore/core/navigation/route_section.h"
#include "engine/router/route_location.h"

namespace velmora {

template <std::size_t Parameters>
class RoutePattern {
 public:
  static_assert(Parameters > 0, "A path without parameters is a RoutePath");

  consteval explicit RoutePattern(std::string_view pattern) : pattern_(pattern) {
    if (!route_text::wellFormedPath(pattern, true) || parameterCount(pattern) != Parameters) {
      route_text::malformedRouteConstant();
    }
  }

  constexpr std::string_view pattern() const { return pattern_; }

  // The text before the first parameter, with its "/" ("/conversation/").
  constexpr std::string_view prefix() const { return pattern_.substr(0, pattern_.find("/:") + 1); }

  // The section the pattern's pages lie in: the path before the first parameter ("/conversation").
  constexpr RouteSection section() const {
    return RouteSection(RouteSection::Trusted{}, pattern_.substr(0, pattern_.find("/:")));
  }

  // The pattern as a child route of `parent` declares it (":capability" below "/build"). A pattern that does
  // not lie below `parent` does not compile where it is used in a constant expression, and throws
  // std::logic_error otherwise.
  constexpr std::string_view relativeTo(RoutePath parent) const {
    if (!parent.below().contains(pattern_)) throw std::logic_error("The pattern does not lie below the path");
    return pattern_.substr(parent.text().size() + 1);
  }

  // The location of the page for `values`, in the order of the parameters.
  template <typename... Values>
  requires(sizeof...(Values) == Parameters &&
           (std::convertible_to<const Values&, std::string_view> && ...)) std::string
  operator()(const Values&... values) const {
    const std::array<std::string_view, Parameters> given{std::string_view(values)...};
    std::string location;
    std::size_t next = 0;
    std::string_view rest = pattern_.substr(1);
    while (true) {
      const std::size_t slash = rest.find('/');
      const std::string_view segment = rest.substr(0, slash);
      location += '/';
      if (segment.starts_with(':')) {
        location += encodeValue(given[next++]);
      } else {
        location += segment;
      }
      if (slash == std::string_view::npos) return location;
      rest = rest.substr(slash + 1);
    }
  }

 private:
  static consteval std::size_t parameterCount(std::string_view pattern) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
      if (pattern[i] == '/' && pattern[i + 1] == ':') ++count;
    }
    return count;
  }

  static std::string encodeValue(std::string_view value) {
    if (value.empty()) throw engine::LocationError("An empty value names no page");
    return engine::RouteLocation::encodeSegment(value);
  }

  std::string_view pattern_;
};

}  // namespace velmora
