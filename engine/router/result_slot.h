#pragma once

// ResultSlot: the one-shot result of a pushed route or a dialog, completed by the router and awaited by the
// pusher. The router owns one reference (with the stack entry or dialog), the waiting coroutine another.
//
// It completes exactly once: the first complete() wins and later ones do nothing. The waiter is resumed from
// the main loop (resumeLater), never inside the router call that completed it, because that call may run
// inside a button handler of the very screen that is being removed. A waiter whose chain is torn down
// detaches itself, so a late completion never touches a destroyed frame; a waiter whose chain is cancelled
// stops waiting with CancelledError, and the slot's later completion goes nowhere.

#include <any>
#include <coroutine>
#include <memory>
#include <optional>

#include "engine/async/task.h"

namespace velmora::engine {

class ResultSlot {
 public:
  ResultSlot() = default;
  ResultSlot(const ResultSlot&) = delete;
  ResultSlot& operator=(const ResultSlot&) = delete;

  // An empty value stands for "no result".
  void complete(std::any value);
  bool done() const { return done_; }

  class Awaiter {
   public:
    Awaiter(std::shared_ptr<ResultSlot> s) : slot_(std::move(s)) {}  // NOLINT(google-explicit-constructor)
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() { slot_->waiter_ = ResumePoint(); }
    bool await_ready() const noexcept { return slot_->done_; }
    template <detail::EnginePromise P>
    bool await_suspend(std::coroutine_handle<P> handle) {
      return cancel_.park(ResumePoint(handle), slot_->waiter_);
    }
    std::any await_resume() {
      cancel_.throwIfCancelled();
      return slot_->value_;
    }

   private:
    std::shared_ptr<ResultSlot> slot_;
    detail::CancellableWait cancel_;
  };

 private:
  bool done_ = false;
  std::any value_;
  ResumePoint waiter_;
};

// Awaits the slot and gives its value when it holds an R; any other value, or none, gives nullopt.
template <typename R>
Task<std::optional<R>> awaitResult(std::shared_ptr<ResultSlot> slot) {
  std::any value = co_await ResultSlot::Awaiter(std::move(slot));
  if (const R* typed = std::any_cast<R>(&value)) co_return std::optional<R>(*typed);
  co_return std::optional<R>();
}

}  // namespace velmora::engine
