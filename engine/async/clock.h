#pragma once

// Clock: the monotonic time that every engine timer runs on, replaceable in tests.
//
// now() is steady time (it never jumps with the wall clock); schedule() calls a callback once from the main
// loop after a delay and returns an id that cancel() takes. Clock::current() is the process-wide clock that
// Timer, PeriodicTimer, sleepFor(), withTimeout() and Debouncer read when they start: a RealClock on the GLib
// main loop unless a test installs a FakeClock with ScopedClockOverride. A timer remembers the clock it was
// started on, and cancelling it after that clock is gone does nothing.
//
// A callback that throws is reported to the task failure handler; it does not stop the clock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace velmora::engine {

class Clock {
 public:
  using Duration = std::chrono::steady_clock::duration;
  using TimePoint = std::chrono::steady_clock::time_point;
  using TimerId = std::uint64_t;

  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;

  virtual TimePoint now() const = 0;
  // Calls `callback` once when `delay` has passed (a negative delay counts as zero). Never calls it from
  // inside schedule(). Returns a non-zero id.
  virtual TimerId schedule(Duration delay, std::function<void()> callback) = 0;
  // Drops a scheduled callback. Ids that already fired or were cancelled are ignored.
  virtual void cancel(TimerId id) = 0;

  // The clock that timers started now use.
  static Clock& current();

  // Expires when this clock is destroyed; timers check it before cancelling.
  std::weak_ptr<void> lifetime() const { return lifetime_; }

 protected:
  Clock() : lifetime_(std::make_shared<char>(0)) {}

 private:
  std::shared_ptr<char> lifetime_;
};

// Makes `clock` the current clock for its own lifetime; the previous one is current again afterwards.
// Overrides nest. For tests.
class ScopedClockOverride {
 public:
  explicit ScopedClockOverride(Clock& clock);
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;
  ~ScopedClockOverride();

 private:
  Clock* previous_;
};

}  // namespace velmora::engine
