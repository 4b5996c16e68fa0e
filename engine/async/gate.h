#pragma once

// Gate: a one-shot event that any number of coroutines await: `co_await gate.wait();` returns once open()
// has been called (at once when it has). Where Wakeup has one waiter, a gate lets every part of the program
// that depends on one moment (the start-up having finished, say) wait for it on its own.
//
// open() resumes the waiters from the main loop, in the order they began to wait, so that opening never
// runs them inside the caller. A waiter whose chain is cancelled stops waiting with CancelledError; opening
// twice does nothing. Copies share one gate.

#include <memory>
#include <vector>

#include "engine/async/task.h"
#include "engine/async/wakeup.h"

namespace velmora::engine {

class Gate {
  struct State {
    bool open = false;
    std::vector<Wakeup> waiters;
  };

 public:
  Gate() : state_(std::make_shared<State>()) {}

  bool isOpen() const { return state_->open; }

  void open() const {
    if (state_->open) return;
    state_->open = true;
    std::vector<Wakeup> waiters = std::move(state_->waiters);
    for (const Wakeup& waiter : waiters) waiter.fireLater();
  }

  Task<void> wait() const { return waitOn(state_); }

 private:
  static Task<void> waitOn(std::shared_ptr<State> state) {
    if (state->open) co_return;
    Wakeup opened;
    state->waiters.push_back(opened);
    co_await opened;
  }

  std::shared_ptr<State> state_;
};

}  // namespace velmora::engine
