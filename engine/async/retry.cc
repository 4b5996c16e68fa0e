#include "engine/async/retry.h"

#include <random>

namespace velmora::engine {

Clock::Duration backoffDelay(const RetryPolicy& policy, int attempt, double unit) {
  using Seconds = std::chrono::duration<double>;
  const double initial = std::max(0.0, Seconds(policy.initialDelay).count());
  const double cap = std::max(0.0, Seconds(policy.maxDelay).count());
  const double multiplier = std::max(1.0, policy.multiplier);
  // Computed in doubles and capped before any conversion, so that a long run of attempts can neither overflow
  // nor turn into an undefined conversion.
  double step = initial * std::pow(multiplier, std::max(0, attempt - 1));
  if (!std::isfinite(step) || step > cap) step = cap;
  const double jitter = std::clamp(policy.jitter, 0.0, 1.0);
  const double spread = (2.0 * std::clamp(unit, 0.0, 1.0) - 1.0) * jitter;
  const double wait = std::max(0.0, step * (1.0 + spread));
  return std::chrono::duration_cast<Clock::Duration>(Seconds(wait));
}

namespace detail {

double retryRandom(const RetryPolicy& policy) {
  if (policy.random) return policy.random();
  static std::mt19937_64 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

bool retryable(const RetryPolicy& policy, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CancelledError&) {
    return false;
  } catch (...) {
  }
  return policy.retryIf ? policy.retryIf(failure) : true;
}

}  // namespace detail
}  // namespace velmora::engine
