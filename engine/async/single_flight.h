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
#include "engine/async/detail/flight.h"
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
  using Flight = detail::Flight<T>;

  // `factory` is only held: the operation's frame may refer to the lambda object inside it.
  static Task<void> drive([[maybe_unused]] std::shared_ptr<Operation> factory, Task<T> operation,
                          std::shared_ptr<Flight> flight) {
    co_await detail::completeFlight(std::move(operation), std::move(flight));
  }

  static Task<T> wait(std::shared_ptr<Flight> flight) { return detail::waitForFlight(std::move(flight)); }

  std::shared_ptr<Flight> current_;
  AliveToken alive_;  // last: the operation's chain ends before the rest of this object
};

}  // namespace velmora::engine
