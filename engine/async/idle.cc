/*
 * Hands GLib a heap-held callback that the destroy notify deletes even if the idle never runs;
 * yieldToMainLoop() waits on such an idle.
 */
#include "engine/async/idle.h"

#include <utility>

#include "engine/async/wakeup.h"

namespace velmora::engine {

void runWhenIdle(std::function<void()> callback, int priority) {
  g_idle_add_full(
      priority,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(callback)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

Task<void> yieldToMainLoop(int priority) {
  const Wakeup wakeup;
  // Captured by copy: the idle may arrive after this coroutine's frame is gone.
  runWhenIdle([wakeup] { wakeup.fire(); }, priority);
  co_await wakeup.wait();
}

}  // namespace velmora::engine
