#pragma once

// LockoutCountdown: the seconds left of an account lockout, counted down once a second on the engine clock
// (so a test drives it with a FakeClock). start() replaces a running countdown; at 1 or fewer seconds left
// the next tick ends it at 0. The owner (the sign-in screen) hears every change; destroying the countdown
// stops it.

#include <cstdint>
#include <functional>

#include "engine/async/periodic_timer.h"

namespace velmora::auth {

class LockoutCountdown {
 public:
  explicit LockoutCountdown(std::function<void(std::int64_t secondsLeft)> onChange = nullptr)
      : onChange_(std::move(onChange)) {}

  void start(std::int64_t seconds);
  void cancel();

  std::int64_t secondsLeft() const { return secondsLeft_; }
  bool locked() const { return secondsLeft_ > 0; }

 private:
  void tick();
  void set(std::int64_t seconds);

  std::function<void(std::int64_t)> onChange_;
  std::int64_t secondsLeft_ = 0;
  engine::PeriodicTimer timer_;
};

}  // namespace velmora::auth
