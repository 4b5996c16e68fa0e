#pragma once

// AsyncTurnQueue: gives coroutines on the one event loop their turn one at a time, in the order they asked.
// `co_await queue.acquire()` completes at once when nobody holds the turn, and otherwise when every earlier
// holder has released it; the returned Turn releases it when destroyed. A waiter whose coroutine chain is
// torn down (its owner went away) leaves the line, or passes the turn on if it had just been given it.

#include <coroutine>
#include <deque>
#include <memory>

#include "engine/async/task.h"

namespace velmora {

class AsyncTurnQueue {
  struct Waiter {
    engine::ResumePoint point;
    bool granted = false;
    bool taken = false;
  };
  struct State {
    bool busy = false;
    std::deque<std::shared_ptr<Waiter>> waiting;
    void release();
  };

 public:
  class Turn {
   public:
    Turn() = default;
    explicit Turn(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Turn(Turn&& other) noexcept = default;
    Turn& operator=(Turn&& other) noexcept {
      if (this != &other) {
        reset();
        state_ = std::move(other.state_);
      }
      return *this;
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { reset(); }
    void reset() {
      if (auto state = std::move(state_)) state->release();
    }

   private:
    std::shared_ptr<State> state_;
  };

  class Acquire {
   public:
    explicit Acquire(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Acquire(const Acquire&) = delete;
    Acquire& operator=(const Acquire&) = delete;
    ~Acquire();
    bool await_ready() {
      if (state_->busy) return false;
      state_->busy = true;
      return true;
    }
    template <engine::detail::EnginePromise P>
    void await_suspend(std::coroutine_handle<P> handle) {
      waiter_ = std::make_shared<Waiter>();
      waiter_->point = engine::ResumePoint(handle);
      state_->waiting.push_back(waiter_);
    }
    Turn await_resume() {
      if (waiter_) waiter_->taken = true;
      return Turn(state_);
    }

   private:
    std::shared_ptr<State> state_;
    std::shared_ptr<Waiter> waiter_;
  };

  AsyncTurnQueue() : state_(std::make_shared<State>()) {}
  Acquire acquire() { return Acquire(state_); }
  bool busy() const { return state_->busy; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace velmora
