#pragma once

// Helpers of the typed request wrapper tests: run a request to its end and keep how it ended, and the kind
// of the HttpError it ended with.

#include <exception>
#include <functional>
#include <optional>

#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "engine/http/http_error.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {

// A started request: `finished` once it ended, with its value or its failure.
template <typename T>
struct StartedRequest {
  bool finished = false;
  std::optional<T> value;
  std::exception_ptr failure;
};

template <typename T>
engine::Task<void> keepOutcome(engine::Task<T> task, StartedRequest<T>& out) {
  try {
    out.value.emplace(co_await std::move(task));
  } catch (...) {
    out.failure = std::current_exception();
  }
  out.finished = true;
}

// The kind of the HttpError that `failure` holds; nothing for another failure or none.
inline std::optional<engine::http::HttpErrorKind> httpErrorKind(const std::exception_ptr& failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const engine::http::HttpError& error) {
    return error.kind();
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace velmora::testing
