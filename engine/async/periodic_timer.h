#pragma once

// PeriodicTimer: a callback every `interval` on the current Clock until stopped or destroyed; for the
// services' tickers (the event stream's health check, log flushes, readiness refreshes).
//
// Ticks keep a fixed rate: the n-th tick is due at start + n * interval, so a late tick does not push the
// later ones. Ticks that were missed entirely (the machine slept) are not replayed: the next one is the next
// multiple of the interval. The tick may stop, restart or destroy its own timer.
//
//   PeriodicTimer healthTicker_;
//   healthTicker_.start(30s, [this] { checkHealth(); });

#include <functional>
#include <memory>

#include "engine/async/clock.h"

namespace velmora::engine {

class PeriodicTimer {
 public:
  PeriodicTimer() = default;
  // Starts at once; the first tick comes after one interval.
  PeriodicTimer(Clock::Duration interval, std::function<void()> tick);
  PeriodicTimer(PeriodicTimer&& other) noexcept = default;
  PeriodicTimer& operator=(PeriodicTimer&& other) noexcept;
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;
  ~PeriodicTimer() { stop(); }

  // Stops a running ticker and starts anew. `interval` must be positive.
  void start(Clock::Duration interval, std::function<void()> tick);
  void stop();
  bool running() const { return static_cast<bool>(state_); }

 private:
  struct State;
  static void arm(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

}  // namespace velmora::engine
