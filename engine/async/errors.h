#pragma once

// The failures that the engine's awaitables raise across co_await.

#include <stdexcept>
#include <string>

namespace velmora::engine {

// The awaited work was cancelled through a CancelToken.
class CancelledError : public std::runtime_error {
 public:
  CancelledError() : std::runtime_error("The operation was cancelled") {}
  explicit CancelledError(const std::string& what) : std::runtime_error(what) {}
};

// The awaited work did not finish within its time limit.
class TimeoutError : public std::runtime_error {
 public:
  TimeoutError() : std::runtime_error("The operation timed out") {}
  explicit TimeoutError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace velmora::engine
