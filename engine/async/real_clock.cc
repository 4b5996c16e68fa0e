/*
 * Maps clock timers onto one-shot GLib timeout sources. schedule() hands GLib a heap-allocated
 * Pending and records the source under a fresh id; the entry leaves sources_ either in cancel() or
 * at the start of dispatch(), so the map holds only sources that have yet to fire.
 */
#include "engine/async/real_clock.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/async/spawn.h"

namespace velmora::engine {

struct RealClock::Pending {
  RealClock* clock;
  TimerId id;
  std::function<void()> callback;
};

RealClock::~RealClock() {
  // Removing a source runs its destroy notify, which frees the Pending without calling the
  // callback.
  for (const auto& [id, source] : sources_) g_source_remove(source);
}

Clock::TimePoint RealClock::now() const {
  return TimePoint(std::chrono::duration_cast<Duration>(std::chrono::microseconds(g_get_monotonic_time())));
}

Clock::TimerId RealClock::schedule(Duration delay, std::function<void()> callback) {
  // A negative delay counts as zero, and 1500 microseconds become (1500 + 999) / 1000 = 2 ms.
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::max(delay, Duration::zero()));
  // Rounded up: a timer must never fire before its delay has passed.
  const auto millis = static_cast<guint>(std::min<long long>((micros.count() + 999) / 1000, G_MAXUINT));
  const TimerId id = nextId_++;
  auto* pending = new Pending{this, id, std::move(callback)};
  const guint source = g_timeout_add_full(G_PRIORITY_DEFAULT, millis, &RealClock::dispatch, pending,
                                          [](gpointer data) { delete static_cast<Pending*>(data); });
  sources_.emplace(id, source);
  return id;
}

void RealClock::cancel(TimerId id) {
  auto found = sources_.find(id);
  // An id that has fired or was cancelled before is no longer in the map, so cancelling it again
  // is harmless.
  if (found == sources_.end()) return;
  const guint source = found->second;
  sources_.erase(found);
  g_source_remove(source);
}

gboolean RealClock::dispatch(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  // Forgotten first: the callback may destroy the timer that owns it, which then cancels a known-fired id.
  pending->clock->sources_.erase(pending->id);
  // Moved to a local so that nothing after this line touches pending or the clock, whatever the
  // callback destroys.
  auto callback = std::move(pending->callback);
  // Exceptions are caught in there, as they must not unwind through GLib's C frames.
  detail::runReportingFailures("timer", callback);
  return G_SOURCE_REMOVE;
}

}  // namespace velmora::engine
