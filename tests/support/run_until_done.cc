/*
 * Drives GLib's default main context until a condition holds or a guard of real time runs out.
 * waitFor() and the overload with a clock wrap the condition in extra work for each look and end
 * in the first runMainLoopUntil(), which keeps the guard. The repeating timers they add are
 * removed once the wait is over.
 */
#include "tests/support/run_until_done.h"

#include <glib.h>

namespace velmora::testing {

bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  bool timedOut = false;
  // A blocking iteration below may have no other work to wake it, so this timer ends it when the
  // guard runs out.
  guint guardSource = g_timeout_add_full(
      G_PRIORITY_HIGH, static_cast<guint>(guard.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut, nullptr);
  // Each look follows an iteration of the loop; none follows the one that held.
  bool reached = done();
  while (!reached && !timedOut && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    reached = done();
  }
  // A fired timer has already removed itself; a pending one must go, because it points at the
  // local timedOut.
  if (!timedOut) g_source_remove(guardSource);
  return reached;
}

bool runMainLoopUntil(engine::FakeClock& clock, const std::function<bool()>& done,
                      std::chrono::milliseconds guard) {
  // Only wakes the loop; the clock moves between iterations, outside any dispatch.
  const guint wake = g_timeout_add(
      2, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  auto last = std::chrono::steady_clock::now();
  const bool reached = runMainLoopUntil(
      [&] {
        const auto now = std::chrono::steady_clock::now();
        // Looks at 0, 3 and 10 ms advance the clock by 3 and then 7.
        clock.advance(std::chrono::duration_cast<engine::Clock::Duration>(now - last));
        last = now;
        return done();
      },
      guard);
  g_source_remove(wake);
  return reached;
}

bool waitFor(const std::function<bool()>& ready, const Wait& how) {
  const guint wake = how.poll.count() > 0
                         ? g_timeout_add(
                               static_cast<guint>(how.poll.count()),
                               [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr)
                         : 0;
  const std::function<bool()> look = [&] {
    if (how.before) how.before();
    return ready();
  };
  const bool reached =
      how.clock ? runMainLoopUntil(*how.clock, look, how.guard) : runMainLoopUntil(look, how.guard);
  if (wake) g_source_remove(wake);
  return reached;
}

void drainMainLoop() {
  // The cap ends the drain even when some source is always ready.
  for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

}  // namespace velmora::testing
