#pragma once

// The result of one operation that runs as a chain of its own, and the waiters for it: what SingleFlight and
// runOwned() share. The operation's chain fills in the result and resumes every waiter; a waiter that is
// cancelled (or whose owner goes) leaves the list with CancelledError without touching the operation.

#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/child_chain.h"
#include "engine/async/errors.h"
#include "engine/async/task.h"

namespace velmora::engine::detail {

template <typename T>
struct Flight {
  std::optional<ResultOf<T>> value;
  std::exception_ptr error;
  bool finished = false;
  std::uint64_t nextWaiter = 1;
  std::vector<std::pair<std::uint64_t, ResumePoint>> waiters;

  // Resumes every waiter; `later` when called where coroutines must not run (a destructor).
  void finish(std::exception_ptr failure, bool later) {
    if (finished) return;
    finished = true;
    error = std::move(failure);
    // One at a time from the front: a resumed waiter may make others leave the list.
    while (!waiters.empty()) {
      ResumePoint point = std::move(waiters.front().second);
      waiters.erase(waiters.begin());
      if (later) {
        point.resumeLater();
      } else {
        point.resume();
      }
    }
  }
};

// Waits for one flight; leaves it with CancelledError when the waiting chain is cancelled.
template <typename T>
class FlightAwaiter {
 public:
  explicit FlightAwaiter(std::shared_ptr<Flight<T>> flight) : flight_(std::move(flight)) {}
  FlightAwaiter(const FlightAwaiter&) = delete;
  FlightAwaiter& operator=(const FlightAwaiter&) = delete;
  ~FlightAwaiter() { leave(); }

  bool await_ready() const noexcept { return flight_->finished; }
  template <EnginePromise P>
  bool await_suspend(std::coroutine_handle<P> handle) {
    ResumePoint point(handle);
    if (point.ownerGone()) {
      point.resume();  // only makes sure the tear-down is scheduled
      return true;
    }
    if (point.cancelToken().isCancelled()) {
      cancelled_ = true;
      return false;
    }
    registration_ = point.cancelToken().onCancel([this] {
      auto point = take();
      if (!point) return;
      cancelled_ = true;
      point.resumeLater();  // we are inside somebody's cancel() call
    });
    id_ = flight_->nextWaiter++;
    flight_->waiters.emplace_back(id_, std::move(point));
    return true;
  }
  ResultOf<T> await_resume() {
    if (cancelled_) throw CancelledError();
    if (flight_->error) std::rethrow_exception(flight_->error);
    return *flight_->value;
  }

 private:
  ResumePoint take() {
    ResumePoint point;
    auto& waiters = flight_->waiters;
    auto found =
        std::find_if(waiters.begin(), waiters.end(), [this](const auto& w) { return w.first == id_; });
    if (found != waiters.end()) {
      point = std::move(found->second);
      waiters.erase(found);
    }
    return point;
  }
  void leave() { (void)take(); }

  std::shared_ptr<Flight<T>> flight_;
  std::uint64_t id_ = 0;
  bool cancelled_ = false;
  CancelToken::Registration registration_;
};

// Runs `operation` to its end and hands its result or failure to the flight's waiters. When the chain is torn
// down before that (its owner went), the waiters fail with CancelledError instead of waiting for ever.
template <typename T>
Task<void> completeFlight(Task<T> operation, std::shared_ptr<Flight<T>> flight) {
  struct Abandoned {
    Flight<T>& flight;
    ~Abandoned() { flight.finish(std::make_exception_ptr(CancelledError()), true); }
  };
  Abandoned abandoned{*flight};
  std::exception_ptr failure;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(operation);
      flight->value.emplace();
    } else {
      flight->value.emplace(co_await std::move(operation));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  flight->finish(std::move(failure), false);
}

template <typename T>
Task<T> waitForFlight(std::shared_ptr<Flight<T>> flight) {
  if constexpr (std::is_void_v<T>) {
    (void)co_await FlightAwaiter<T>(std::move(flight));
  } else {
    co_return co_await FlightAwaiter<T>(std::move(flight));
  }
}

}  // namespace velmora::engine::detail
