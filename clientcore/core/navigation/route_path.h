#pragma once

// RoutePath: a path of the route table that takes no parameter ("/settings/mfa"), as the table declares it
// and as navigations name it. A RoutePath is made only at compile time, from a literal that is a well-formed
// path (a leading "/", no empty segment, no query, fragment or ":" parameter). Every path is declared once,
// as a constant in routes.h, so a misspelt path does not compile. It reads as its text wherever a location is
// taken (std::string_view or std::string) and compares with any text.
//
//   router.go(routes::login);
//   if (state.path() == routes::dashboard) ...
//   routes::settings.below().contains(path)              // a page under "/settings"

#include <string>
#include <string_view>

#include "clientcore/core/navigation/route_section.h"

namespace velmora {

class RoutePath {
 public:
  consteval explicit RoutePath(std::string_view path) : path_(path) {
    if (!route_text::wellFormedPath(path, false)) route_text::malformedRouteConstant();
  }

  constexpr std::string_view text() const { return path_; }
  constexpr operator std::string_view() const { return path_; }
  operator std::string() const { return str(); }
  std::string str() const { return std::string(path_); }

  // The pages below this one ("/settings/mfa" below "/settings").
  constexpr RouteSection below() const { return RouteSection(RouteSection::Trusted{}, path_); }

  friend constexpr bool operator==(const RoutePath&, const RoutePath&) = default;
  friend constexpr bool operator==(const RoutePath& path, std::string_view text) {
    return path.path_ == text;
  }

 private:
  std::string_view path_;
};

}  // namespace velmora
