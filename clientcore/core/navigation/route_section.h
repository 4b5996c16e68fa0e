#pragma once

// RouteSection: the locations below a path ("/legal" holds "/legal/consent" and every other page under it),
// for the rules that treat a whole part of the route table alike (back fallbacks, public pages). A section
// names no page of its own: nothing navigates to one. Sections come from the route constants (routes.h):
// RoutePath::below() and RoutePattern::section(), or a constant of their own where the table has no page at
// the section's path.
//
//   routes::legalPages.contains("/legal/consent")        // true
//   routes::settings.below().contains("/settings")       // false: the page itself is not below itself

#include <cstddef>
#include <string_view>

namespace velmora {

namespace route_text {

// Called only when a constant is malformed: it is not constexpr, so the constant does not compile.
inline void malformedRouteConstant() {}

// A path of the route table: a leading "/", segments of letters, digits, "-" and "_" (a segment that
// starts with ":" when `parameters` is true), no empty segment, no query or fragment. "/" alone is not one.
consteval bool wellFormedPath(std::string_view text, bool parameters) {
  if (text.size() < 2 || text.front() != '/' || text.back() == '/') return false;
  bool segmentStart = true;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '/') {
      if (segmentStart) return false;
      segmentStart = true;
      continue;
    }
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    const bool parameter =
        parameters && c == ':' && segmentStart && i + 1 < text.size() && text[i + 1] != '/';
    if (!plain && !parameter) return false;
    segmentStart = false;
  }
  return true;
}

}  // namespace route_text

class RouteSection {
 public:
  // A section where the route table has no page at its path ("/legal").
  consteval explicit RouteSection(std::string_view path) : path_(path) {
    if (!route_text::wellFormedPath(path, false)) route_text::malformedRouteConstant();
  }

  // The text of the section's path, without the closing "/".
  constexpr std::string_view text() const { return path_; }

  // True when `path` lies below the section: it begins with the section's path and a "/".
  constexpr bool contains(std::string_view path) const {
    return path.size() > path_.size() && path.starts_with(path_) && path[path_.size()] == '/';
  }

  friend constexpr bool operator==(const RouteSection&, const RouteSection&) = default;

 private:
  friend class RoutePath;
  template <std::size_t>
  friend class RoutePattern;

  struct Trusted {};
  constexpr RouteSection(Trusted, std::string_view path) : path_(path) {}

  std::string_view path_;
};

}  // namespace velmora
