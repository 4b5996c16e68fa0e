#pragma once

// settle(task): awaits `task` and hands back what it left behind, its value or its failure, as a JobOutcome,
// so that a screen can put its controls back before it reports the failure and never mistakes a failure for
// a result. Cancellation is not an outcome: a CancelledError (the owner went, or its chain was stopped)
// goes on up, so that nothing runs on behalf of work that was called off.
//
//   engine::JobOutcome<void> outcome = co_await engine::settle(auth_->changePassword(current, next));
//   setBusy(false);
//   if (outcome.failed()) { showFailure(outcome.error()); co_return; }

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

}  // namespace velmora::engine
