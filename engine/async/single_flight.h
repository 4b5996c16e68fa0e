#pragma once

// SingleFlight<T>: at most one run of an operation at a time; callers that arrive while it runs share it.
//
//   SingleFlight<AuthTokens> refresh_;
//   Task<AuthTokens> refreshTokens() { return refresh_.run([this] { return callRefreshEndpoint(); }); }
//
// run() starts the operation when none is in flight and otherwise joins the one that is; every caller gets
// the same result (a copy of it: T must be copyable) or the same failure. The next run() after the operation
// has ended starts a new one: results are not kept.
//
// run() joins or starts at the moment it is called (not when its task is first awaited), so the operation
// factory is called at most once per flight and the returned task holds no pointer to this object. The
// operation runs as a chain of its own, owned by the SingleFlight: a caller that is cancelled or whose owner
// goes stops waiting (with CancelledError) without stopping it for the others. Destroying the SingleFlight
// tears the operation down and fails the callers still waiting with CancelledError.

#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/child_chain.h"
#include "engine/async/errors.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"

namespace velmora::engine {

template <typename T = void>
class SingleFlight {
 public:
  using Operation = std::function<Task<T>()>;

  SingleFlight() = default;
  SingleFlight(const SingleFlight&) = delete;
  SingleFlight& operator=(const SingleFlight&) = delete;
  ~SingleFlight() {
    if (current_ && !current_->finished) current_->finish(std::make_exception_ptr(CancelledError()), true);
  }

  Task<T> run(Operation operation) {
    std::shared_ptr<Flight> flight = current_;
    if (!flight || flight->finished) {
      // A coroutine lambda keeps its captures in the lambda object, not in its frame: the object stays put,
      // held by the operation's chain, until the operation ends.
      auto factory = std::make_shared<Operation>(std::move(operation));
      Task<T> task = (*factory)();  // a factory that throws leaves no flight behind
      flight = std::make_shared<Flight>();
      current_ = flight;
      spawn(drive(std::move(factory), std::move(task), flight), alive_, "single-flight");
    }
    return wait(std::move(flight));
  }

  bool inFlight() const { return current_ && !current_->finished; }

 private:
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
  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<Flight> flight) : flight_(std::move(flight)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() { leave(); }

    bool await_ready() const noexcept { return flight_->finished; }
    template <detail::EnginePromise P>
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

    std::shared_ptr<Flight> flight_;
    std::uint64_t id_ = 0;
    bool cancelled_ = false;
    CancelToken::Registration registration_;
  };

  // `factory` is only held: the operation's frame may refer to the lambda object inside it.
  static Task<void> drive([[maybe_unused]] std::shared_ptr<Operation> factory, Task<T> operation,
                          std::shared_ptr<Flight> flight) {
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

  static Task<T> wait(std::shared_ptr<Flight> flight) {
    if constexpr (std::is_void_v<T>) {
      (void)co_await Awaiter(std::move(flight));
    } else {
      co_return co_await Awaiter(std::move(flight));
    }
  }

  std::shared_ptr<Flight> current_;
  AliveToken alive_;  // last: the operation's chain ends before the rest of this object
};

}  // namespace velmora::engine
