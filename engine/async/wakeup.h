#pragma once

// Wakeup: a one-shot event that one coroutine awaits, for the combinators (withTimeout, whenAll) and
// SingleFlight. fire() resumes the waiter at once, through its ResumePoint, so a torn-down waiter is never
// resumed; a wait that starts after fire() completes at once. The awaiter detaches itself when its frame is
// torn down. Copies share one event.

#include <coroutine>
#include <memory>
#include <utility>

#include "engine/async/task.h"

namespace velmora::engine::detail {

class Wakeup {
  struct State {
    bool fired = false;
    ResumePoint waiter;
  };

 public:
  Wakeup() : state_(std::make_shared<State>()) {}

  bool fired() const { return state_->fired; }

  // Call it as the last thing the calling callback does: the waiter runs inside it.
  void fire() const {
    auto state = state_;
    if (state->fired) return;
    state->fired = true;
    ResumePoint waiter = std::move(state->waiter);
    if (waiter) waiter.resume();
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> shared) : state(std::move(shared)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() { state->waiter = {}; }
    bool await_ready() const noexcept { return state->fired; }
    template <EnginePromise P>
    void await_suspend(std::coroutine_handle<P> handle) {
      state->waiter = ResumePoint(handle);
      if (state->waiter.ownerGone()) ResumePoint(std::move(state->waiter)).resume();
    }
    void await_resume() const noexcept {}

   private:
    std::shared_ptr<State> state;
  };
  Awaiter wait() const { return Awaiter(state_); }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace velmora::engine::detail
