
// Wakeup: a one-shot event that one coroutine awaits: `co_await wakeup;` (or `co_await wakeup.wait();`)
// until some callback calls fire(). It is what the engine waits on wherever one thing is to happen once (a
// redirect reaching a loopback server, a pipeline starting, an answer, a connection reaching a state), and
// what the combinators (withTimeout, whenAll, whenAny), bound member coroutines and SingleFlight are built
// on.
//
// fire() resumes the waiter at once, through its ResumePoint, so a torn-down waiter is never resumed;
// fireLater() resumes it from the main loop, for callers that must not run it inline (a destructor, a cancel
// callback, a signal of a library that holds a lock). Firing twice does nothing. A wait that starts after the
// event completes at once; a waiter whose chain is cancelled stops waiting with CancelledError. The awaiter
// detaches itself when its frame is torn down. Copies share one event; one waiter at a time.

// task.h ends by including the combinators, which include this header: whichever comes first, the class is
// defined once, after everything of task.h that it stands on.
#ifndef VELMORA_ENGINE_ASYNC_WAKEUP_H_
#include "engine/async/task.h"
#endif
#ifndef VELMORA_ENGINE_ASYNC_WAKEUP_H_
#define VELMORA_ENGINE_ASYNC_WAKEUP_H_

#include <coroutine>
#include <memory>
#include <utility>

namespace velmora::engine {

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
  void fireLater() const {
    if (state_->fired) return;
    state_->fired = true;
    ResumePoint waiter = std::move(state_->waiter);
    if (waiter) waiter.resumeLater();
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> shared) : state_(std::move(shared)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() { state_->waiter = {}; }
    bool await_ready() const noexcept { return state_->fired; }
    template <detail::EnginePromise P>
    bool await_suspend(std::coroutine_handle<P> handle) {
      return cancel_.park(ResumePoint(handle), state_->waiter);
    }
    void await_resume() { cancel_.throwIfCancelled(); }

   private:
    std::shared_ptr<State> state_;
    detail::CancellableWait cancel_;
  };
  Awaiter wait() const { return Awaiter(state_); }
  Awaiter operator co_await() const { return Awaiter(state_); }
  // The wait as a task of its own, for withTimeout and whenAny: withTimeout(answered.task(), 3s).
  Task<void> task() const { return waitOn(*this); }

 private:
  static Task<void> waitOn(Wakeup wakeup) { co_await wakeup; }

  std::shared_ptr<State> state_;
};

}  // namespace velmora::engine

#endif  // VELMORA_ENGINE_ASYNC_WAKEUP_H_
