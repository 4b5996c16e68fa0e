#pragma once

// Awaits a router result task in a spawned coroutine, as a screen would, and keeps what it got, so that a
// test can check that a pusher hears its value (or nullopt) exactly when it should.

#include <memory>
#include <optional>

#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::router_test {

template <typename R>
struct Awaited {
  bool done = false;
  std::optional<R> value;
};

template <typename R>
std::shared_ptr<Awaited<R>> await(Task<std::optional<R>> task) {
  auto out = std::make_shared<Awaited<R>>();
  spawn(
      [](Task<std::optional<R>> inner, std::shared_ptr<Awaited<R>> into) -> Task<void> {
        into->value = co_await std::move(inner);
        into->done = true;
      }(std::move(task), out),
      "await-result");
  return out;
}

template <typename R>
bool settle(const std::shared_ptr<Awaited<R>>& awaited) {
  return velmora::testing::runMainLoopUntil([&] { return awaited->done; });
}

}  // namespace velmora::engine::router_test
