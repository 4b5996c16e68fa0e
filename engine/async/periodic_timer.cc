/*
 * Runs a callback at a fixed rate by keeping one clock timer pending: a firing advances nextDue,
 * arms the next timer and then calls the tick. The clock's callback refers to the shared State
 * only weakly, so a firing that comes after the timer was stopped or destroyed does nothing.
 */
#include "engine/async/periodic_timer.h"

#include <stdexcept>
#include <utility>

namespace velmora::engine {

struct PeriodicTimer::State {
  Clock* clock = nullptr;
  std::weak_ptr<void> clockAlive;
  Clock::Duration interval{};
  Clock::TimePoint nextDue;
  Clock::TimerId id = 0;
  bool stopped = false;
  std::shared_ptr<std::function<void()>> tick;
};

PeriodicTimer::PeriodicTimer(Clock::Duration interval, std::function<void()> tick) {
  start(interval, std::move(tick));
}

PeriodicTimer& PeriodicTimer::operator=(PeriodicTimer&& other) noexcept {
  if (this != &other) {
    stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

void PeriodicTimer::start(Clock::Duration interval, std::function<void()> tick) {
  // Checked before stop(), so a rejected interval leaves a running ticker untouched.
  if (interval <= Clock::Duration::zero())
    throw std::invalid_argument("PeriodicTimer needs a positive interval");
  stop();
  auto state = std::make_shared<State>();
  state->clock = &Clock::current();
  state->clockAlive = state->clock->lifetime();
  state->interval = interval;
  state->nextDue = state->clock->now() + interval;
  state->tick = std::make_shared<std::function<void()>>(std::move(tick));
  arm(state);
  state_ = std::move(state);
}

void PeriodicTimer::arm(const std::shared_ptr<State>& state) {
  std::weak_ptr<State> weak = state;
  state->id = state->clock->schedule(state->nextDue - state->clock->now(), [weak] {
    // The strong reference keeps State alive through the tick, even if the tick destroys its
    // timer.
    auto self = weak.lock();
    if (!self || self->stopped) return;
    self->id = 0;
    const auto now = self->clock->now();
    self->nextDue += self->interval;
    // With a 10 s interval, a tick due at 10 s that runs at 35 s first moves nextDue to 20 s;
    // behind is then 15 / 10 + 1 = 2, which gives 40 s.
    if (self->nextDue <= now) {
      // Missed ticks are skipped, not replayed: continue at the next multiple of the interval.
      const auto behind = (now - self->nextDue) / self->interval + 1;
      self->nextDue += behind * self->interval;
    }
    // Armed before the tick runs, so that a tick which stops or restarts the timer cancels this one.
    arm(self);
    auto tick = self->tick;
    (*tick)();
  });
}

void PeriodicTimer::stop() {
  auto state = std::exchange(state_, nullptr);
  if (!state) return;
  state->stopped = true;
  // The clock is a raw pointer, so an expired clockAlive means there is nothing left to cancel on.
  if (state->id != 0 && !state->clockAlive.expired()) state->clock->cancel(state->id);
  state->id = 0;
}

}  // namespace velmora::engine
