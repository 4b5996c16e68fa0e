#pragma once

// settle(task): awaits `task` and hands back what it left behind, its value or its failure, as a JobOutcome,
// so that a screen can put its controls back before it reports the failure and never mistakes a failure for
// a result. Cancellation is not an outcome: a CancelledError (the owner went, or its chain was stopped)
// goes on up, so that nothing runs on behalf of work that was called off.
//
//   engine::JobOutcome<void> outcome = co_await engine::settle(auth_->changePassword(current, next));
//   setBusy(false);
//   if (outcome.failed()) { showFailure(outcome.error()); co_return; }
//
// settle(makeTask) calls makeTask() itself and settles the task it returns, so that a maker that fails
// before it has a task to hand back (a hook, a provider read on the way to the request) leaves an outcome
// as well. A capturing lambda is named before the co_await (task.h: GCC 12 and capturing temporaries):
//
//   const auto open = [this] { return ref_.read(launcherProvider)(address_); };
//   engine::JobOutcome<bool> opened = co_await engine::settle(open);

#include <concepts>
#include <exception>
#include <type_traits>
#include <utility>

#include "engine/async/errors.h"
#include "engine/async/job_outcome.h"
#include "engine/async/task.h"

namespace velmora::engine {

template <typename T>
Task<JobOutcome<T>> settle(Task<T> task) {
  JobOutcome<T> outcome;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      outcome.succeed();
    } else {
      outcome.succeed(co_await std::move(task));
    }
  } catch (const CancelledError&) {
    throw;
  } catch (...) {
    outcome.fail(std::current_exception());
  }
  co_return outcome;
}

template <typename MakeTask>
requires std::invocable<MakeTask&>
auto settle(MakeTask makeTask) -> Task<JobOutcome<typename std::invoke_result_t<MakeTask&>::value_type>> {
  using T = typename std::invoke_result_t<MakeTask&>::value_type;
  JobOutcome<T> outcome;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await makeTask();
      outcome.succeed();
    } else {
      outcome.succeed(co_await makeTask());
    }
  } catch (const CancelledError&) {
    throw;
  } catch (...) {
    outcome.fail(std::current_exception());
  }
  co_return outcome;
}

}  // namespace velmora::engine
