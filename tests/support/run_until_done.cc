#include "tests/support/run_until_done.h"

#include <glib.h>

namespace velmora::testing {

bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  bool timedOut = false;
  guint guardSource = g_timeout_add_full(
      G_PRIORITY_HIGH, static_cast<guint>(guard.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  while (!done()) {
    if (timedOut || std::chrono::steady_clock::now() >= deadline) break;
    g_main_context_iteration(nullptr, TRUE);
  }
  if (!timedOut) g_source_remove(guardSource);
  return done();
}

void drainMainLoop() {
  for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

}  // namespace velmora::testing
