#pragma once

// Debouncer: runs an action once a quiet period has passed since the last call; each call restarts the wait
// and replaces the pending action (the latest one wins). For search-as-you-type, saving a draft, resizing.
//
//   Debouncer search_{300ms};
//   void onQueryChanged(std::string q) { search_.call([this, q] { runSearch(q); }); }
//
// The action is a plain callback or a function returning Task<void>. A task is spawned and owned by the
// debouncer, and only the latest one runs: when the next action starts, the one still running is torn down
// first (nothing after its current co_await runs), so an older, slower search can never land after a newer
// one. cancel() drops the pending action and stops the running one; flush() runs the pending action now.
// Destroying the debouncer does both. Not movable: the pending timer refers to it.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/async/alive_token.h"
#include "engine/async/clock.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "engine/async/timer.h"

namespace velmora::engine {

class Debouncer {
 public:
  explicit Debouncer(Clock::Duration quiet) : quiet_(quiet) {}
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  template <typename F>
  void call(F action) {
    using Result = std::invoke_result_t<F&>;
    // Any other result would be dropped unseen (a Task<int> would never even start).
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, Task<void>>,
                  "a debounced action returns void or Task<void>");
    if constexpr (std::is_same_v<Result, Task<void>>) {
      // A coroutine lambda keeps its captures in the lambda object: the spawned task holds that object.
      auto shared = std::make_shared<F>(std::move(action));
      arm([this, shared] { startRun(runHolding(shared)); });
    } else {
      arm(std::function<void()>(std::move(action)));
    }
  }

  // Drops the pending action, if any, and stops the task action that is running, if any.
  void cancel();
  // Runs the pending action now, if any.
  void flush();
  bool pending() const { return static_cast<bool>(action_); }

 private:
  void arm(std::function<void()> action);
  void fire();
  void startRun(Task<void> task);
  template <typename F>
  static Task<void> runHolding(std::shared_ptr<F> action) {
    co_await (*action)();
  }

  Clock::Duration quiet_;
  std::function<void()> action_;
  Timer timer_;
  // The lifetime of the task action that runs now; replaced for each run. Last: it goes first.
  std::unique_ptr<AliveToken> run_;
};

}  // namespace velmora::engine
