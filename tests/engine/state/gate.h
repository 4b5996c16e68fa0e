#pragma once

// Gates: asynchronous results that a test completes by hand. Every wait() makes a new gate, so a provider
// body that awaits gates.wait() gets one gate per computation, and the test opens (or fails) them by index.

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/task.h"

namespace velmora::engine::testing {

template <typename T>
class Gates {
 public:
  engine::Task<T> wait() {
    auto state = std::make_shared<State>();
    states_.push_back(state);
    return waitOn(state);
  }

  std::size_t count() const { return states_.size(); }
  // Completes gate `index`; the waiting coroutine continues inside this call.
  void open(std::size_t index, T value) {
    auto state = states_.at(index);
    state->value.emplace(std::move(value));
    if (ResumePoint waiter = std::exchange(state->waiter, {})) waiter.resume();
  }
  void fail(std::size_t index, const std::string& message) {
    auto state = states_.at(index);
    state->error = std::make_exception_ptr(std::runtime_error(message));
    if (ResumePoint waiter = std::exchange(state->waiter, {})) waiter.resume();
  }
  // Whether a coroutine is suspended on gate `index` right now.
  bool waiting(std::size_t index) const { return static_cast<bool>(states_.at(index)->waiter); }

 private:
  struct State {
    std::optional<T> value;
    std::exception_ptr error;
    ResumePoint waiter;
  };
  struct Awaiter {
    std::shared_ptr<State> state;
    explicit Awaiter(std::shared_ptr<State> s) : state(std::move(s)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() { state->waiter = {}; }
    bool await_ready() const { return state->value || state->error; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
      state->waiter = ResumePoint(handle);
    }
    T await_resume() {
      if (state->error) std::rethrow_exception(state->error);
      return *state->value;
    }
  };
  static engine::Task<T> waitOn(std::shared_ptr<State> state) {
    Awaiter awaiter(std::move(state));
    T value = co_await awaiter;
    co_return value;
  }

  std::vector<std::shared_ptr<State>> states_;
};

}  // namespace velmora::engine::testing
