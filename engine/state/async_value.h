#pragma once

// AsyncValue<T>: the value of an asynchronous provider: loading, data or error.
//
// A reload keeps what the provider had: while a new computation runs the value is loading *and* still carries
// the previous data (and error), so a screen can keep showing the old list under a spinner instead of
// flashing an empty state. An error that ends a reload keeps the previous data too. Values compare equal when
// their state, their data (by ==) and their error object (by identity) are the same.
//
// Reading one: the data and the error are independent. valueOrNull() is the data, if any (kept through a
// reload or an error), and error() the error, if any; a view shows what it has of both, so a failed reload
// leaves the kept data on screen with the error and its Retry beside it. value() is the data as well, never
// the error while there is data: `hasValue() ? value() : ...` always holds.

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/async/errors.h"

namespace velmora::engine {

template <typename T>
class AsyncValue {
 public:
  using value_type = T;

  static AsyncValue loading() { return AsyncValue(std::nullopt, nullptr, true); }
  static AsyncValue data(T value) { return AsyncValue(std::move(value), nullptr, false); }
  static AsyncValue error(std::exception_ptr error) {
    return AsyncValue(std::nullopt, std::move(error), false);
  }

  // Loading, keeping this value's data and error: what a provider shows while it computes again.
  AsyncValue reloading() const { return AsyncValue(value_, error_, true); }
  // This value with the data of `previous` kept when this one has none (an error after data).
  AsyncValue withPrevious(const AsyncValue& previous) const {
    return AsyncValue(value_ ? value_ : previous.value_, error_, loading_);
  }

  bool isLoading() const { return loading_; }
  bool hasValue() const { return value_.has_value(); }
  bool hasError() const { return static_cast<bool>(error_); }

  // The data, also the data kept through a reload or an error. Without data it rethrows the error, or throws
  // std::logic_error while the first load runs.
  const T& value() const {
    if (value_) return *value_;
    if (error_) std::rethrow_exception(error_);
    throw std::logic_error("AsyncValue has no value yet");
  }
  // The data, also the previous data kept through a reload or an error; null when there is none.
  const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
  const std::exception_ptr& error() const { return error_; }
  // The error's message (what() of a std::exception), empty when there is no error.
  std::string errorMessage() const { return error_ ? describeException(error_) : std::string(); }

  bool operator==(const AsyncValue& other) const requires std::equality_comparable<T> {
    return loading_ == other.loading_ && error_ == other.error_ && value_ == other.value_;
  }

 private:
  AsyncValue(std::optional<T> value, std::exception_ptr error, bool loading)
      : value_(std::move(value)), error_(std::move(error)), loading_(loading) {}

  std::optional<T> value_;
  std::exception_ptr error_;
  bool loading_;
};

}  // namespace velmora::engine
