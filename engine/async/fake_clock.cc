/*
 * Keeps each timer in two maps that must change together: one ordered by due time and id, which
 * advance() consumes from the front, and one from id to due time, from which cancel() rebuilds the
 * ordered key.
 */
#include "engine/async/fake_clock.h"

#include <glib.h>

#include <algorithm>
#include <exception>

#include "engine/async/spawn.h"

namespace velmora::engine {

FakeClock::FakeClock() : now_(std::chrono::hours(1000)) {}

Clock::TimerId FakeClock::schedule(Duration delay, std::function<void()> callback) {
  const TimerId id = nextId_++;
  // A negative delay counts as zero, so no timer falls due before now_ and advance() never moves
  // time backwards.
  const TimePoint due = now_ + std::max(delay, Duration::zero());
  timers_.emplace(Key{due, id}, std::move(callback));
  dueById_.emplace(id, due);
  return id;
}

void FakeClock::cancel(TimerId id) {
  auto found = dueById_.find(id);
  if (found == dueById_.end()) return;
  timers_.erase(Key{found->second, id});
  dueById_.erase(found);
}

void FakeClock::advance(Duration delta) {
  const TimePoint target = now_ + std::max(delta, Duration::zero());
  settle();
  while (!timers_.empty() && timers_.begin()->first.first <= target) {
    auto next = timers_.begin();
    now_ = next->first.first;
    // Both entries go before the callback runs, so it may schedule or cancel timers, even its own
    // id.
    auto callback = std::move(next->second);
    dueById_.erase(next->first.second);
    timers_.erase(next);
    detail::runReportingFailures("timer", callback);
    settle();
  }
  now_ = target;
}

std::optional<Clock::TimePoint> FakeClock::nextDue() const {
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

void FakeClock::settle() {
  // Bounded, so that a source that re-arms itself for ever cannot hang a test.
  for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

}  // namespace velmora::engine
