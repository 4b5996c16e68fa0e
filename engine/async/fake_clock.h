#pragma once

// FakeClock: a Clock for tests whose time moves only when the test says so.
//
//   FakeClock clock;
//   ScopedClockOverride useIt(clock);
//   spawn(poll());            // sleeps 5 s between polls
//   clock.advance(15s);       // three polls happen, at +5 s, +10 s and +15 s of fake time
//
// advance(d) fires every timer that falls due within d, in order of due time (timers due at the same instant
// in the order they were scheduled), with now() set to each timer's due time while it runs; timers scheduled
// by those callbacks fire too when they fall within d. Before and after each timer it lets the default main
// context settle (pending idle callbacks run, without blocking), as real time would, so coroutines resumed
// through resumeLater() and tear-downs happen at the fake instant they belong to. Call it from the test body,
// not from a main-loop callback. Time starts at an arbitrary non-zero point. A subclass may settle further (a
// test's clock that also waits for real work on its way, tests/support/fake_time.h).

#include <cstddef>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/async/clock.h"

namespace velmora::engine {

class FakeClock : public Clock {
 public:
  FakeClock();

  TimePoint now() const override { return now_; }
  TimerId schedule(Duration delay, std::function<void()> callback) override;
  void cancel(TimerId id) override;

  void advance(Duration delta);
  // Timers scheduled and not yet fired or cancelled.
  std::size_t pendingTimers() const { return timers_.size(); }
  // When the earliest pending timer falls due; nullopt when none is pending.
  std::optional<TimePoint> nextDue() const;

 protected:
  // Runs before and after each timer: lets the default main context run what is ready, without blocking.
  virtual void settle();

 private:
  using Key = std::pair<TimePoint, TimerId>;  // ids grow, so equal due times keep scheduling order

  TimePoint now_;
  TimerId nextId_ = 1;
  std::map<Key, std::function<void()>> timers_;
  std::unordered_map<TimerId, TimePoint> dueById_;
};

}  // namespace velmora::engine
