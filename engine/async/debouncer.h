#pragma once

// Debouncer: runs an action once a quiet period has passed since the last call; each call restarts the wait
// and replaces the pending action (the latest one wins). For search-as-you-type, saving a draft, resizing.
//
//   Debouncer search_{300ms};
//   void onQueryChanged(std::string q) { search_.call([this, q] { runSearch(q); }); }
//
// The action is a plain callback or a function returning Task<void>; a task is spawned, owned by the
// debouncer, so it is torn down with it. cancel() drops the pending action; flush() runs it now. Destroying
// the debouncer drops the pending action. Not movable: the pending timer refers to it.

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
      arm([this, shared] { spawn(runHolding(shared), alive_, "debounced"); });
    } else {
      arm(std::function<void()>(std::move(action)));
    }
  }

  // Drops the pending action, if any.
  void cancel();
  // Runs the pending action now, if any.
  void flush();
  bool pending() const { return static_cast<bool>(action_); }

 private:
  void arm(std::function<void()> action);
  void fire();
  template <typename F>
  static Task<void> runHolding(std::shared_ptr<F> action) {
    co_await (*action)();
  }

  Clock::Duration quiet_;
  std::function<void()> action_;
  Timer timer_;
  AliveToken alive_;  // last: spawned actions stop before the rest of this object goes
};

}  // namespace velmora::engine
