#pragma once

// The failures that the engine's awaitables raise across co_await, and the one way the engine turns any
// failure into a text for a log line.

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace velmora::engine {

// The awaited work was cancelled: through a CancelToken, because its owner went, or because whoever waited
// for it stopped waiting. It is the one cancellation type of the engine: a cancelled HTTP request is one too
// (http::HttpCancelledError is both an HttpError and a CancelledError), so a single catch covers every kind
// of cancelled work. The std::exception base is virtual for that double role.
class CancelledError : public virtual std::exception {
 public:
  CancelledError() : CancelledError("The operation was cancelled") {}
  explicit CancelledError(const std::string& what) : what_(std::make_shared<const std::string>(what)) {}
  const char* what() const noexcept override { return what_->c_str(); }

 private:
  std::shared_ptr<const std::string> what_;  // shared, so that copying the exception cannot throw
};

// The awaited work did not finish within its time limit.
class TimeoutError : public std::runtime_error {
 public:
  TimeoutError() : std::runtime_error("The operation timed out") {}
  explicit TimeoutError(const std::string& what) : std::runtime_error(what) {}
};

// The text of a failure for a log line: what() of a std::exception, "unknown failure" for anything else,
// "no failure" for an empty pointer.
std::string describeException(const std::exception_ptr& failure);

}  // namespace velmora::engine
