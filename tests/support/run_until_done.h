#pragma once

// runUntilDone(task): runs the default main context until the task ends and returns its result (or rethrows
// its failure). A guard of real time fails the test instead of hanging it when the task never ends.

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"

namespace velmora::testing {

// Runs the main context until `done` returns true or `guard` of real time has passed; returns whether `done`
// became true.
bool runMainLoopUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds guard = std::chrono::seconds(20));

// Runs the main context until `done` returns true or `guard` of real time has passed, with `clock` moving as
// real time does: the fake timers fall due in the order and at about the moments real ones would, however
// busy or quiet the loop is (the loop is woken every few milliseconds to move the clock). For tests in which
// real work (media, sockets) races the fake timers of the same run.
bool runMainLoopUntil(engine::FakeClock& clock, const std::function<bool()>& done,
                      std::chrono::milliseconds guard = std::chrono::seconds(20));

// Runs pending main-loop work without blocking (for "nothing else happens" checks).
void drainMainLoop();

// How waitFor looks for its condition.
struct Wait {
  // Runs before each look (a window laying out what changed since the last one).
  std::function<void()> before;
  // Moves with real time meanwhile, as runMainLoopUntil with a clock does.
  engine::FakeClock* clock = nullptr;
  // Wakes the loop this often, for a condition that changes outside it (another process, the display
  // server); zero looks only when the loop has work.
  std::chrono::milliseconds poll{0};
  std::chrono::milliseconds guard = std::chrono::seconds(20);
};

// Runs the main context until `ready` holds or `how.guard` of real time has passed; returns whether `ready`
// holds. The one loop behind every test's wait: a fixture's own waitFor only says how it looks.
bool waitFor(const std::function<bool()>& ready, const Wait& how);

template <typename T>
T runUntilDone(engine::Task<T> task, std::chrono::milliseconds guard = std::chrono::seconds(20)) {
  bool finished = false;
  std::exception_ptr error;
  if constexpr (std::is_void_v<T>) {
    engine::spawn(
        [](engine::Task<void> inner, bool& done, std::exception_ptr& failure) -> engine::Task<void> {
          try {
            co_await std::move(inner);
          } catch (...) {
            failure = std::current_exception();
          }
          done = true;
        }(std::move(task), finished, error),
        "runUntilDone");
    if (!runMainLoopUntil([&] { return finished; }, guard))
      throw std::runtime_error("runUntilDone: the task hung");
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> result;
    engine::spawn(
        [](engine::Task<T> inner, bool& done, std::optional<T>& out,
           std::exception_ptr& failure) -> engine::Task<void> {
          try {
            out.emplace(co_await std::move(inner));
          } catch (...) {
            failure = std::current_exception();
          }
          done = true;
        }(std::move(task), finished, result, error),
        "runUntilDone");
    if (!runMainLoopUntil([&] { return finished; }, guard))
      throw std::runtime_error("runUntilDone: the task hung");
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}

}  // namespace velmora::testing
