#pragma once

// runWhenIdle(): calls a function once from an idle callback of the default main context. The main loop
// dispatches G_PRIORITY_LOW idles after GTK's pending layout and redraw.

#include <glib.h>

#include <functional>

namespace velmora::engine {

void runWhenIdle(std::function<void()> callback, int priority = G_PRIORITY_DEFAULT_IDLE);

}  // namespace velmora::engine
