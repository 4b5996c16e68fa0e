#pragma once

// For the async tests: a fake clock installed as the current clock, a way to start a task and look at how it
// ended after the fake time has moved, and a record of failures that reached the task failure handler.

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/child_chain.h"
#include "engine/async/clock.h"
#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/async/task.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine::asynctest {

// How a started task ended, if it has.
template <typename T>
struct Ended {
  bool done = false;
  std::optional<ResultOf<T>> value;
  std::exception_ptr error;

  // "value", "CancelledError", "TimeoutError", the message of another failure, or "running".
  std::string how() const {
    if (!done) return "running";
    if (!error) return "value";
    try {
      std::rethrow_exception(error);
    } catch (const CancelledError&) {
      return "CancelledError";
    } catch (const TimeoutError&) {
      return "TimeoutError";
    } catch (const std::exception& failure) {
      return failure.what();
    }
  }
};

template <typename T>
std::shared_ptr<Ended<T>> start(Task<T> task, AliveToken* owner = nullptr) {
  auto ended = std::make_shared<Ended<T>>();
  auto body = [](Task<T> inner, std::shared_ptr<Ended<T>> out) -> Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(inner);
        out->value.emplace();
      } else {
        out->value.emplace(co_await std::move(inner));
      }
    } catch (...) {
      out->error = std::current_exception();
    }
    out->done = true;
  }(std::move(task), ended);
  if (owner) {
    spawn(std::move(body), *owner, "test");
  } else {
    spawn(std::move(body), "test");
  }
  return ended;
}

// Counts its destructions: held by a coroutine frame, it shows whether the frame was freed.
struct FrameProbe {
  explicit FrameProbe(int& counter) : destroyed(&counter) {}
  FrameProbe(FrameProbe&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
  FrameProbe(const FrameProbe&) = delete;
  ~FrameProbe() {
    if (destroyed) ++*destroyed;
  }
  int* destroyed;
};

// Records how each task of a combinator ended, to see that the ones left behind were told to stop and did.
struct WorkLog {
  std::vector<std::string> lines;
};

// Sleeps for `delay`, then logs "<name> done" and gives `value` (or fails with "<name> failed"); logs
// "<name> cancelled" when it is stopped first.
inline Task<int> timedWork(std::shared_ptr<WorkLog> log, std::string name, Clock::Duration delay, int value,
                           bool fails = false) {
  try {
    co_await sleepFor(delay);
  } catch (const CancelledError&) {
    log->lines.push_back(name + " cancelled");
    throw;
  }
  log->lines.push_back(name + " done");
  if (fails) throw std::runtime_error(name + " failed");
  co_return value;
}

class FakeTime : public ::testing::Test {
 protected:
  FakeTime() {
    setTaskFailureHandler([this](std::string_view label, std::string_view message) {
      failures.push_back(std::string(label) + ": " + std::string(message));
    });
  }
  ~FakeTime() override {
    velmora::testing::drainMainLoop();
    setTaskFailureHandler(nullptr);
  }

  velmora::testing::FakeTime clock;
  std::vector<std::string> failures;
};

}  // namespace velmora::engine::asynctest
