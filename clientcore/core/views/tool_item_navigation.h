#pragma once

// ToolItemNavigation: what opening a tool item needs of the screen that shows the transcript: the root
// navigator its sheets and lists go on, and how a page is pushed on top of the screen (the item's location,
// with the contact to edit as the extra, or none). The screen gives both, from its own router; the rows and
// lists only pass them on and never reach a router themselves. The screen keeps the navigator alive while
// its rows are shown.
//
//   ToolItemNavigation navigation{&router.rootNavigator(),
//                                 [&router](const std::string& to, std::any extra) { router.push(to, extra);
//                                 }};

#include <any>
#include <functional>
#include <string>

#include "engine/router/root_navigator.h"

namespace velmora::widgets {

struct ToolItemNavigation {
  engine::RootNavigator* navigator = nullptr;
  std::function<void(const std::string& location, std::any extra)> push;
};

}  // namespace velmora::widgets
