/*
 * Counts down through one setter that reports only real changes: from 0, start(3) reports 3 at
 * once, then 2, 1 and 0 on the ticks.
 */
#include "clientcore/features/auth/state/lockout_countdown.h"

#include <chrono>

namespace velmora::auth {

void LockoutCountdown::start(std::int64_t seconds) {
  timer_.stop();
  set(seconds > 0 ? seconds : 0);
  if (secondsLeft_ > 0) timer_.start(std::chrono::seconds(1), [this] { tick(); });
}

void LockoutCountdown::cancel() {
  timer_.stop();
  set(0);
}

void LockoutCountdown::tick() {
  if (secondsLeft_ <= 1) {
    timer_.stop();
    set(0);
    return;
  }
  set(secondsLeft_ - 1);
}

void LockoutCountdown::set(std::int64_t seconds) {
  if (seconds == secondsLeft_) return;
  // Stored before the callback, so locked() already agrees with the reported number.
  secondsLeft_ = seconds;
  if (onChange_) onChange_(secondsLeft_);
}

}  // namespace velmora::auth
