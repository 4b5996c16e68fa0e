#pragma once

// The child chains of withTimeout() and whenAll() (see "Child chains" in task.h).
//
// startChild() runs a task as the root of its own chain under a child context of the awaiting chain and
// returns the ChildOutcome it fills in when the task ends: its value or failure, then a call of `onFinish`
// with the failure (null on success).
// The outcome is shared by the child's root frame and the awaiting side; neither owns the other, so either
// may end first. The awaiting side calls abandon() when it stops waiting: that cancels the child's token and
// makes the child's later result go nowhere.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/async/spawn.h"
#include "engine/async/task.h"

namespace velmora::engine {

// What a task of type T leaves in a tuple or a vector of results: void becomes std::monostate.
template <typename T>
using ResultOf = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

namespace detail {

// Logs, at debug level, a failure of a child whose parent no longer waited for it.
void logAbandonedFailure(const char* label, const std::exception_ptr& error);

template <typename T>
struct ChildOutcome {
  std::optional<ResultOf<T>> value;
  std::exception_ptr error;
  bool finished = false;
  bool abandoned = false;
  CancelToken token;  // the child context's token
  std::function<void(const std::exception_ptr&)> onFinish;

  void abandon() {
    abandoned = true;
    onFinish = nullptr;
    token.cancel();
  }
  ResultOf<T> take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <typename T>
Task<void> runChild(Task<T> task, std::shared_ptr<ChildOutcome<T>> outcome, const char* label) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      outcome->value.emplace();
    } else {
      outcome->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->finished = true;
  if (outcome->abandoned) {
    if (outcome->error) logAbandonedFailure(label, outcome->error);
    co_return;
  }
  // The awaiting side may resume inside this call; nothing of this frame is touched afterwards.
  if (auto onFinish = std::exchange(outcome->onFinish, nullptr)) onFinish(outcome->error);
}

// Starts `task` under a child context of `parent`. When it finishes during this call (it never suspended),
// the outcome is already finished on return and `onFinish` has run.
template <typename T>
std::shared_ptr<ChildOutcome<T>> startChild(const std::shared_ptr<TaskContext>& parent, Task<T> task,
                                            std::function<void(const std::exception_ptr&)> onFinish,
                                            const char* label) {
  auto outcome = std::make_shared<ChildOutcome<T>>();
  auto context = TaskContext::makeChild(parent);
  outcome->token = context->cancelToken();
  outcome->onFinish = std::move(onFinish);
  if (context->ownerGone()) {
    // Nothing will run; the parent is being torn down as well and never looks at the outcome.
    outcome->abandoned = true;
    return outcome;
  }
  startChain(runChild(std::move(task), outcome, label), std::move(context), label);
  return outcome;
}

}  // namespace detail
}  // namespace velmora::engine
