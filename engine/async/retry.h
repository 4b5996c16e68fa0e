#pragma once

// retry(operation, policy): runs an operation again after failures, waiting longer each time.
//
//   RetryPolicy policy{.maxAttempts = 5, .initialDelay = 1s, .maxDelay = 30s};
//   policy.retryIf = [](const std::exception_ptr& failure) { return isTransient(failure); };
//   Profile profile = co_await retry([&] { return api.getProfile(); }, policy);
//
// An operation that owns captures (a copied id, a shared object) is fine, but make the retried task before
// awaiting it: GCC 12 destroys a lambda temporary twice when it is an argument inside the co_await expression
// itself, which frees what it captured twice.
//
//   Task<void> attempts = retry([self, id] { return self->send(id); }, policy);
//   co_await std::move(attempts);
//
// `operation` is called for every attempt and returns the Task of that attempt. After a failure that
// `retryIf` accepts (by default every failure but a cancellation), retry() waits backoffDelay(policy,
// attempt) and tries again, up to `maxAttempts` attempts in all (0: without limit, for a connection that must
// come back). The last failure, or the first one `retryIf` refuses, is what the caller gets. The waits are
// exponential (initialDelay * multiplier^(attempt-1)), capped at maxDelay, and spread by up to `jitter` of
// their length either way so that many clients do not come back at the same instant. They run on the current
// Clock and end with CancelledError as soon as `cancel` or the awaiting chain's token fires; a cancellation
// is never retried.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/async/cancel_token.h"
#include "engine/async/clock.h"
#include "engine/async/errors.h"
#include "engine/async/sleep_for.h"
#include "engine/async/task.h"

namespace velmora::engine {

struct RetryPolicy {
  // Attempts in all, the first one included; 0 retries without limit.
  int maxAttempts = 3;
  Clock::Duration initialDelay = std::chrono::milliseconds(500);
  double multiplier = 2.0;
  Clock::Duration maxDelay = std::chrono::seconds(30);
  // The share of each wait by which it may be longer or shorter (0.2: from 80 % to 120 %), in [0, 1].
  double jitter = 0.2;
  // Whether a failure is worth another attempt. Empty: every failure but a CancelledError.
  std::function<bool(const std::exception_ptr&)> retryIf{};
  // Told before each wait: the attempt that failed (1 for the first), its failure and the wait.
  std::function<void(int attempt, const std::exception_ptr& failure, Clock::Duration wait)> onRetry{};
  // A number in [0, 1) for the jitter; empty: a process-wide pseudo-random generator. Tests pin it.
  std::function<double()> random{};
};

// The wait after failed attempt `attempt` (1 for the first), for a random draw `unit` in [0, 1): the
// exponential step capped at maxDelay, then moved by (2 * unit - 1) * jitter of itself. Never negative.
Clock::Duration backoffDelay(const RetryPolicy& policy, int attempt, double unit);

namespace detail {
double retryRandom(const RetryPolicy& policy);
bool retryable(const RetryPolicy& policy, const std::exception_ptr& failure);
}  // namespace detail

template <typename F>
requires std::is_invocable_v<F&>
auto retry(F operation, RetryPolicy policy, CancelToken cancel = {}) -> std::invoke_result_t<F&> {
  using TaskType = std::invoke_result_t<F&>;
  using T = typename TaskType::value_type;
  for (int attempt = 1;; ++attempt) {
    std::exception_ptr failure;
    try {
      if constexpr (std::is_void_v<T>) {
        co_await operation();
        co_return;
      } else {
        co_return co_await operation();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    const bool lastAttempt = policy.maxAttempts > 0 && attempt >= policy.maxAttempts;
    if (lastAttempt || cancel.isCancelled() || !detail::retryable(policy, failure)) {
      std::rethrow_exception(failure);
    }
    const Clock::Duration wait = backoffDelay(policy, attempt, detail::retryRandom(policy));
    if (policy.onRetry) policy.onRetry(attempt, failure, wait);
    co_await sleepFor(wait, cancel);
  }
}

}  // namespace velmora::engine
