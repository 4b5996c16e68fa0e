#pragma once

// The child chains of withTimeout(), whenAll() and bound member coroutines (see "Child chains" and "Bound
// member coroutines" in task.h).
//
// startChild() runs a task as the root of its own chain under a child context of the awaiting chain and
// returns the ChildOutcome it fills in when the task ends: its value or failure, then a call of `onFinish`
// with the failure (null on success).
// The outcome is shared by the child's root frame and the awaiting side; neither owns the other, so either
// may end first. The awaiting side calls abandon() when it stops waiting: that cancels the child's token and
// makes the child's later result go nowhere.
//
// A child may also have an owner of its own (a bound member coroutine's object). When that owner goes first,
// the child's frames are destroyed without finishing; `onTornDown` then tells the awaiting side, which fails
// with CancelledError.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/async/errors.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "engine/async/wakeup.h"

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
  std::function<void()> onTornDown;

  void abandon() {
    abandoned = true;
    onFinish = nullptr;
    onTornDown = nullptr;
    token.cancel();
  }
  ResultOf<T> take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

// Tells the awaiting side when the child's frames are destroyed before it finished.
template <typename T>
class UnfinishedChild {
 public:
  explicit UnfinishedChild(ChildOutcome<T>& outcome) : outcome_(outcome) {}
  UnfinishedChild(const UnfinishedChild&) = delete;
  UnfinishedChild& operator=(const UnfinishedChild&) = delete;
  ~UnfinishedChild() {
    if (outcome_.finished || !outcome_.onTornDown) return;
    outcome_.error = std::make_exception_ptr(CancelledError("The owner of this operation is gone"));
    std::exchange(outcome_.onTornDown, nullptr)();
  }

 private:
  ChildOutcome<T>& outcome_;
};

template <typename T>
Task<void> runChild(Task<T> task, std::shared_ptr<ChildOutcome<T>> outcome, const char* label) {
  UnfinishedChild<T> unfinished(*outcome);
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
  outcome->onTornDown = nullptr;
  if (outcome->abandoned) {
    if (outcome->error) logAbandonedFailure(label, outcome->error);
    co_return;
  }
  // The awaiting side may resume inside this call; nothing of this frame is touched afterwards.
  if (auto onFinish = std::exchange(outcome->onFinish, nullptr)) onFinish(outcome->error);
}

// Starts `task` under a child context of `parent`. When it finishes during this call (it never suspended),
// the outcome is already finished on return and `onFinish` has run. With `owner`, the child is bound to that
// owner as well; when the owner is gone already, the task is dropped unstarted and the outcome is finished
// with CancelledError.
template <typename T>
std::shared_ptr<ChildOutcome<T>> startChild(const std::shared_ptr<TaskContext>& parent, Task<T> task,
                                            std::function<void(const std::exception_ptr&)> onFinish,
                                            const char* label,
                                            const std::weak_ptr<OwnerState>* owner = nullptr,
                                            std::function<void()> onTornDown = nullptr) {
  auto outcome = std::make_shared<ChildOutcome<T>>();
  auto context = TaskContext::makeChild(parent);
  outcome->token = context->cancelToken();
  outcome->onFinish = std::move(onFinish);
  outcome->onTornDown = std::move(onTornDown);
  if (owner && !context->ownerGone() && !adoptBound(*owner, context)) {
    outcome->error = std::make_exception_ptr(CancelledError("The owner of this operation is gone"));
    outcome->finished = true;
    outcome->onFinish = nullptr;
    outcome->onTornDown = nullptr;
    return outcome;
  }
  if (context->ownerGone()) {
    // Nothing will run; the parent is being torn down as well and never looks at the outcome.
    outcome->abandoned = true;
    return outcome;
  }
  startChain(runChild(std::move(task), outcome, label), std::move(context), label);
  return outcome;
}

template <typename T>
Task<T> awaitBound(Task<T> task) {
  auto& promise = task.handle().promise();
  std::weak_ptr<OwnerState> owner = std::move(promise.boundOwner);
  promise.bound = false;  // from here on it is awaited like any other task
  std::shared_ptr<TaskContext> context = co_await currentContext();
  if (context->isBoundTo(owner)) {
    // A call of the object from inside its own work: that chain is the object's already.
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      co_return;
    } else {
      co_return co_await std::move(task);
    }
  }
  Wakeup wakeup;
  auto outcome = startChild(
      context, std::move(task), [wakeup](const std::exception_ptr&) { wakeup.fire(); }, "bound", &owner,
      [wakeup] { wakeup.fireLater(); });  // from inside the owner's destruction: not inline
  if (!outcome->finished) co_await wakeup.wait();
  if constexpr (std::is_void_v<T>) {
    (void)outcome->take();
  } else {
    co_return outcome->take();
  }
}

}  // namespace detail
}  // namespace velmora::engine
