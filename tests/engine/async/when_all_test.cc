/*
 * Runs groups of tasks through whenAll on the fake clock and checks when the group ends, what it
 * yields and what becomes of the siblings after a failure. The tasks share a log, whose lines give
 * the real order of finishing and cancelling, while the results keep the order of the arguments.
 */
#include "engine/async/when_all.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/async/sleep_for.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;
using asynctest::start;

using Log = asynctest::WorkLog;
using asynctest::timedWork;

class WhenAll : public FakeTime {
 protected:
  std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(WhenAll, RunsConcurrentlyAndKeepsTheOrderOfTheTasks) {
  auto both = [](std::shared_ptr<Log> log) -> Task<std::string> {
    auto [a, b, c] = co_await whenAll(timedWork(log, "a", 3s, 1), timedWork(log, "b", 1s, 2),
                                      [](std::shared_ptr<Log> l) -> Task<void> {
                                        co_await sleepFor(2s);
                                        l->lines.push_back("c done");
                                      }(log));
    // A void task still takes a place in the result, as std::monostate, so the positions of the
    // others do not shift.
    static_assert(std::is_same_v<decltype(c), std::monostate>);
    co_return std::to_string(a) + "," + std::to_string(b);
  };
  auto ended = start(both(log));
  clock.advance(3s);  // all three ran at once: 3 s in all, not 6 s
  EXPECT_EQ(ended->how(), "value");
  EXPECT_EQ(*ended->value, "1,2");
  EXPECT_EQ(log->lines, (std::vector<std::string>{"b done", "c done", "a done"}));
}

TEST_F(WhenAll, TheFirstFailureWinsAndTheOthersAreCancelled) {
  std::vector<Task<int>> tasks;
  tasks.push_back(timedWork(log, "slow", 10s, 1));
  tasks.push_back(timedWork(log, "bad", 1s, 2, true));
  // Would fail at 2 s, but "bad" fails at 1 s and cancels it, so its own failure must not appear
  // anywhere.
  tasks.push_back(timedWork(log, "worse", 2s, 3, true));
  auto ended = start(whenAll(std::move(tasks)));
  clock.advance(1s);
  EXPECT_EQ(ended->how(), "bad failed");
  EXPECT_EQ(log->lines, (std::vector<std::string>{"bad done", "slow cancelled", "worse cancelled"}));
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_TRUE(failures.empty()) << "a dropped sibling's failure is not a task failure";
}

TEST_F(WhenAll, AFailureWhileStartingSkipsTheTasksAfterIt) {
  auto failsAtOnce = []() -> Task<int> {
    throw std::logic_error("at once");
    // Not reached, but a co_return makes the lambda a coroutine: the error is then thrown when
    // whenAll starts the task, not while its arguments are being built.
    co_return 0;
  };
  bool laterStarted = false;
  auto later = [](bool& started) -> Task<int> {
    started = true;
    co_return 1;
  };
  auto ended = start(whenAll(timedWork(log, "first", 5s, 1), failsAtOnce(), later(laterStarted)));
  EXPECT_EQ(ended->how(), "at once");
  EXPECT_FALSE(laterStarted);
  // The group has already failed inside start(); this turn lets the cancelled first task resume
  // and write its line.
  clock.advance(0s);
  EXPECT_EQ(log->lines, (std::vector<std::string>{"first cancelled"}));
}

TEST_F(WhenAll, EmptyAndVoidVectors) {
  auto none = start(whenAll(std::vector<Task<int>>{}));
  EXPECT_EQ(none->how(), "value");
  EXPECT_TRUE(none->value->empty());

  std::vector<Task<void>> voids;
  int ran = 0;
  for (int i = 0; i < 3; ++i) {
    // Count and delay come in as parameters, which the frame keeps. Captures would live in the
    // temporary lambda, gone before the lazy body runs.
    voids.push_back([](int& count, Clock::Duration d) -> Task<void> {
      co_await sleepFor(d);
      ++count;
    }(ran, std::chrono::seconds(i)));
  }
  auto all = start(whenAll(std::move(voids)));
  // The sleeps are 0, 1 and 2 s, so at 1 s the last is still waiting and the group ends at 2 s.
  clock.advance(1s);
  EXPECT_EQ(all->how(), "running");
  clock.advance(1s);
  EXPECT_EQ(all->how(), "value");
  EXPECT_EQ(ran, 3);
}

}  // namespace
}  // namespace velmora::engine
