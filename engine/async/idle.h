#pragma once

// runWhenIdle(): calls a function once from an idle callback of the default main context. The main loop
// dispatches G_PRIORITY_LOW idles after GTK's pending layout and redraw.
//
// yieldToMainLoop(): a coroutine that works through a flood (a stream that never runs dry) awaits it between
// bounded batches. It completes from such an idle callback, so that input, layout, drawing and every source
// of higher priority run before the next batch.

#include <glib.h>

#include <functional>

#include "engine/async/task.h"

namespace velmora::engine {

void runWhenIdle(std::function<void()> callback, int priority = G_PRIORITY_DEFAULT_IDLE);

// Completes from an idle callback of `priority`; fails with CancelledError when the chain is cancelled first.
Task<void> yieldToMainLoop(int priority = G_PRIORITY_LOW);

}  // namespace velmora::engine
