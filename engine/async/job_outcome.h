#pragma once

// JobOutcome<T>: what one piece of work left behind, its result or the exception it threw. A job of a
// BackgroundQueue fills it in on the worker thread (capture), and the main loop owns it once the job has run;
// settle() (settle.h) fills it in from an awaited task (succeed, fail).

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace velmora::engine {

template <typename T>
class JobOutcome {
  static_assert(!std::is_reference_v<T>, "a background job returns a value, never a reference");
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

 public:
  JobOutcome() = default;

  // Runs `job` and keeps what it returned or threw. Called on the worker thread.
  template <typename F>
  void capture(F& job) noexcept {
    try {
      if constexpr (std::is_void_v<T>) {
        job();
        value_.emplace();
      } else {
        value_.emplace(job());
      }
    } catch (...) {
      error_ = std::current_exception();
    }
  }

  // Keeps `value` (nothing for void) as the result.
  template <typename... V>
  void succeed(V&&... value) {
    value_.emplace(std::forward<V>(value)...);
  }
  // Keeps `error` as the failure.
  void fail(std::exception_ptr error) noexcept { error_ = std::move(error); }

  bool failed() const { return static_cast<bool>(error_); }
  const std::exception_ptr& error() const { return error_; }

  // The result; the job's exception is thrown again when it failed.
  const Stored& value() const {
    if (error_) std::rethrow_exception(error_);
    return *value_;
  }
  // Moves the result out (nothing for void); the job's exception is thrown again when it failed.
  T take() {
    if (error_) std::rethrow_exception(error_);
    if constexpr (!std::is_void_v<T>) return std::move(*value_);
  }

 private:
  std::optional<Stored> value_;
  std::exception_ptr error_;
};

}  // namespace velmora::engine
