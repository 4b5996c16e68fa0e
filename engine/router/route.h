#pragma once

// The declarative route table: GoRoute (a path pattern with a screen, an optional redirect and child routes),
// ShellRoute (a frame that stays on screen around the routes beneath it, either plain or split into
// ShellBranches that each keep their own page stack) and Route, which holds a GoRoute or a ShellRoute.
//
// The table is plain data without toolkit types. What a route shows is a factory object of the view layer
// (engine/router/view builds them from gtkmm functions); the router only carries it and never calls it, so
// the whole table can be matched, redirected and tested without a display. The router keeps its own copy of
// the table for its whole life, so pointers to the routes it hands out stay valid as long as the router
// lives.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmora::engine {

struct RouterState;

// A redirect: a location to go to instead, or nullopt to stay. Returning the current location counts as
// staying.
using RouteRedirect = std::function<std::optional<std::string>(const RouterState& state)>;

// What a GoRoute shows. The view layer derives from it; the router treats it as opaque.
class ScreenFactory {
 public:
  virtual ~ScreenFactory() = default;
};

// The persistent frame of a ShellRoute. The view layer derives from it; the router treats it as opaque.
class FrameFactory {
 public:
  virtual ~FrameFactory() = default;
};

// How the view brings a route's screen in. kAdaptive fades in wide windows and slides in narrow ones (the
// view holds the breakpoint). Every kind becomes kNone when the desktop asks for reduced motion.
enum class PageTransition { kDefault, kNone, kFade, kSlide, kAdaptive };

struct Route;

struct GoRoute {
  // "/job/:id" at the top level or beneath a ShellRoute; relative ("detail/:id", ":capability") beneath
  // another GoRoute. A ":name" segment matches any one segment and makes it the path parameter "name".
  std::string path{};
  // Optional; a named route's location can be built with Router::namedLocation.
  std::string name{};
  // What the route shows; may be empty only when the route has a redirect.
  std::shared_ptr<const ScreenFactory> screen{};
  // Run after the global redirect, from the outermost matched route to the innermost.
  RouteRedirect redirect{};
  PageTransition transition = PageTransition::kDefault;
  // Zero means the view's default duration.
  std::chrono::milliseconds transitionDuration{0};
  // No default member initialiser here or below: clang instantiates std::vector's constexpr constructor where
  // it meets one, and Route is still incomplete at that point.
  std::vector<Route> routes;
};

// One branch of a ShellRoute with branches (one tab of a tab bar): its routes and where it starts.
struct ShellBranch {
  // Shown inside the shell's frame while the branch is current; their paths are absolute.
  std::vector<Route> routes;
  // The branch's root: what it shows when it is first switched to or reset. Empty means the path of the
  // branch's first route, which then must have no parameters. It must lead into the branch.
  std::string initialLocation{};
};

struct ShellRoute {
  std::shared_ptr<const FrameFactory> frame{};
  // Routes shown inside the frame; their paths are absolute, as at the top level.
  std::vector<Route> routes;
  // Given instead of routes: the shell keeps one page stack per branch, so that switching between branches
  // keeps the pages (and the history) of each. A branch cannot hold another shell with branches.
  std::vector<ShellBranch> branches{};
};

// One entry of a route list: a GoRoute or a ShellRoute. Add a built GoRoute or ShellRoute to a list with
// emplace_back, which makes the Route in place: GCC 12 at -O2 reports the other alternative of a Route
// temporary's variant as read uninitialised when push_back moves the temporary.
struct Route {
  Route(GoRoute route) : node(std::move(route)) {}     // NOLINT(google-explicit-constructor)
  Route(ShellRoute route) : node(std::move(route)) {}  // NOLINT(google-explicit-constructor)
  std::variant<GoRoute, ShellRoute> node;
};

}  // namespace velmora::engine
