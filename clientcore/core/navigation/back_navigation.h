#pragma once

// The back action every screen shares: pop what can be popped, else go to a fixed parent location, so that a
// screen reached directly (a deep link, a notification, a fresh start) still has a sensible way back.
//
//   BackNavigation::popOrGo(context_);                                    // the table's parent of the page
//   BackNavigation::popOrGo(context_, "/settings", true);                 // a consent page closing with true
//   router.pop() || (router.go(defaultBackFallbackForPath(router.state().path())), true);   // the title bar
//
// The router holds several navigators: the root one (its own stack, on which a shell takes one place, and the
// dialogs above everything) and one per shell (for a shell with branches, one per branch). The back action
// asks the navigator nearest to the page first, then the root one, and only when neither can pop does it go
// to the fallback.

#include <any>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/navigation/route_context.h"

namespace velmora {

class BackNavigation {
 public:
  // 1. The navigator nearest to the context's page (the branch or shell it is in, else the root) pops its top
  //    page with `result` when it holds more than one; done.
  // 2. Otherwise, when that was not the root navigator, the root navigator pops its top (a dialog, or a
  //    page) when it holds more than one route; done.
  // 3. Otherwise, while the context's page is still kept, go to `fallbackLocation`, or without one to
  //    defaultBackFallbackForContext(context).
  // A context whose page has already left does nothing. Never throws: the router's navigations never do.
  static void popOrGo(const RouteContext& context, std::optional<std::string> fallbackLocation = std::nullopt,
                      std::any result = {});
};

// The parent of the context's page by defaultBackFallbackForPath; "/build" for a context without a page.
std::string defaultBackFallbackForContext(const RouteContext& context);

// The fixed parent location of a path: the first rule of the table that matches, "/build" for any other path.
// A query or fragment after the path is not part of it.
std::string defaultBackFallbackForPath(std::string_view path);

}  // namespace velmora
