#pragma once

// Timer: a one-shot callback after a delay on the current Clock, owned by the object that keeps it.
//
// Destroying, cancelling or restarting the timer drops a callback that has not run yet, so a member Timer
// never calls into its destroyed owner. The callback runs from the main loop (never inside start()); it may
// destroy or restart its own Timer. Movable: the pending callback moves with it.
//
//   Timer hideBanner_;
//   hideBanner_.start(3s, [this] { hideBanner(); });

#include <functional>
#include <memory>

#include "engine/async/clock.h"

namespace velmora::engine {

class Timer {
 public:
  Timer() = default;
  // Starts at once on the current clock.
  Timer(Clock::Duration delay, std::function<void()> callback);
  Timer(Timer&& other) noexcept = default;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { cancel(); }

  // Cancels a pending callback and schedules `callback` after `delay` on the current clock.
  void start(Clock::Duration delay, std::function<void()> callback);
  void cancel();
  // True from start() until the callback has run or the timer was cancelled.
  bool pending() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velmora::engine
