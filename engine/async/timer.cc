/*
 * Keeps each delayed call in a shared State that the clock's closure reaches only weakly, so a
 * timer that lets go of its State silences a late call. An id of 0 means nothing is pending.
 */
#include "engine/async/timer.h"

#include <utility>

namespace velmora::engine {

struct Timer::State {
  Clock* clock = nullptr;
  std::weak_ptr<void> clockAlive;
  Clock::TimerId id = 0;
  std::function<void()> callback;
};

Timer::Timer(Clock::Duration delay, std::function<void()> callback) { start(delay, std::move(callback)); }

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    state_ = std::move(other.state_);
  }
  return *this;
}

void Timer::start(Clock::Duration delay, std::function<void()> callback) {
  cancel();
  auto state = std::make_shared<State>();
  state->clock = &Clock::current();
  state->clockAlive = state->clock->lifetime();
  state->callback = std::move(callback);
  std::weak_ptr<State> weak = state;
  state->id = state->clock->schedule(delay, [weak] {
    auto self = weak.lock();
    if (!self || self->id == 0) return;
    // Cleared before the call, so that inside it pending() is false and cancel() returns without
    // touching the clock.
    self->id = 0;
    // Moved out: the callback may destroy or restart this timer.
    auto callback = std::move(self->callback);
    self->callback = nullptr;
    callback();
  });
  state_ = std::move(state);
}

void Timer::cancel() {
  auto state = std::exchange(state_, nullptr);
  if (!state || state->id == 0) return;
  // The raw clock pointer may dangle once clockAlive has expired, so the lifetime is checked
  // first.
  if (!state->clockAlive.expired()) state->clock->cancel(state->id);
  state->id = 0;
}

bool Timer::pending() const { return state_ && state_->id != 0; }

}  // namespace velmora::engine
