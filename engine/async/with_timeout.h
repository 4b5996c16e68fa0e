#pragma once

// withTimeout(task, limit): awaits `task` for at most `limit` of the current Clock.
//
// When the task ends first, its value (or failure) is the result. When time wins, the awaiting coroutine
// fails with TimeoutError at that moment, and the task is told to stop: it runs as a child chain (see task.h)
// whose cancel token is cancelled now, so its sleeps, HTTP requests and other awaitables end with
// CancelledError; it then finishes in the background and its result is dropped. The awaiting chain's own
// cancellation and owner reach the task as well.
//
//   nlohmann::json body = co_await withTimeout(api.get("/me/profile"), 10s);

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/async/child_chain.h"
#include "engine/async/clock.h"
#include "engine/async/errors.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"
#include "engine/async/wakeup.h"

namespace velmora::engine {

template <typename T>
Task<T> withTimeout(Task<T> task, Clock::Duration limit) {
  struct Race {
    Wakeup wakeup;
    bool timedOut = false;
  };
  auto race = std::make_shared<Race>();
  std::weak_ptr<Race> weak = race;
  std::shared_ptr<detail::TaskContext> context = co_await detail::currentContext();
  auto outcome = detail::startChild(
      context, std::move(task),
      [weak](const std::exception_ptr&) {
        if (auto shared = weak.lock()) shared->wakeup.fire();
      },
      "withTimeout");
  if (!outcome->finished) {
    Timer timer(limit, [weak, outcome] {
      auto shared = weak.lock();
      if (!shared || outcome->finished) return;
      shared->timedOut = true;
      outcome->abandon();
      shared->wakeup.fire();
    });
    co_await race->wakeup.wait();
  }
  if (race->timedOut) throw TimeoutError();
  if constexpr (std::is_void_v<T>) {
    (void)outcome->take();
  } else {
    co_return outcome->take();
  }
}

}  // namespace velmora::engine
