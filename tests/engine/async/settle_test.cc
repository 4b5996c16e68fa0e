// settle(): an awaited task's value or failure comes back as an outcome the awaiting task looks at, while a
// cancellation still ends the awaiting task, and a failure stays the one the task threw.

#include "engine/async/settle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/sleep_for.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;
using asynctest::start;
using asynctest::timedWork;
using asynctest::WorkLog;

class Settle : public FakeTime {};

// What the awaiting task saw of the outcome, as one line.
std::string describe(const JobOutcome<int>& outcome) {
  if (!outcome.failed()) return "value " + std::to_string(outcome.value());
  return "failed: " + describeException(outcome.error());
}

TEST_F(Settle, KeepsTheValueOrTheFailureOfTheAwaitedTask) {
  struct Case {
    const char* name;
    bool fails;
    const char* seen;
  };
  for (const Case& c : {Case{"succeeds", false, "value 7"}, Case{"fails", true, "failed: work failed"}}) {
    auto log = std::make_shared<WorkLog>();
    auto ended = start([](std::shared_ptr<WorkLog> work, bool fails) -> Task<std::string> {
      JobOutcome<int> outcome = co_await settle(timedWork(work, "work", 10ms, 7, fails));
      co_return describe(outcome);
    }(log, c.fails));
    clock.advance(10ms);
    EXPECT_EQ(ended->how(), "value") << c.name;
    ASSERT_TRUE(ended->value) << c.name;
    EXPECT_EQ(*ended->value, c.seen) << c.name;
  }
  EXPECT_TRUE(failures.empty());
}

TEST_F(Settle, AVoidTaskAndAMoveOnlyValue) {
  auto ended = start([]() -> Task<std::string> {
    JobOutcome<void> done = co_await settle([]() -> Task<void> { co_await sleepFor(5ms); }());
    JobOutcome<std::unique_ptr<int>> held =
        co_await settle([]() -> Task<std::unique_ptr<int>> { co_return std::make_unique<int>(42); }());
    std::unique_ptr<int> value = held.take();
    co_return std::string(done.failed() ? "void failed" : "void done") + ", " + std::to_string(*value);
  }());
  clock.advance(5ms);
  ASSERT_TRUE(ended->value);
  EXPECT_EQ(*ended->value, "void done, 42");
}

// The failure is the very exception the task threw, so a caller can still tell its type.
TEST_F(Settle, TheFailureKeepsItsType) {
  auto ended = start([]() -> Task<std::string> {
    JobOutcome<void> outcome = co_await settle([]() -> Task<void> {
      co_await sleepFor(1ms);
      throw std::out_of_range("no such row");
    }());
    try {
      outcome.take();
    } catch (const std::out_of_range& error) {
      co_return std::string("out_of_range: ") + error.what();
    }
    co_return std::string("no failure");
  }());
  clock.advance(1ms);
  ASSERT_TRUE(ended->value);
  EXPECT_EQ(*ended->value, "out_of_range: no such row");
}

// A cancelled chain is not an outcome: the awaiting task ends with CancelledError and what follows the
// settle never runs.
TEST_F(Settle, CancellationGoesOnUp) {
  auto log = std::make_shared<WorkLog>();
  CancelToken stop;
  AliveToken owner;
  std::vector<std::string> after;
  spawn(
      [](std::shared_ptr<WorkLog> work, std::vector<std::string>& seen) -> Task<void> {
        try {
          JobOutcome<int> outcome = co_await settle(timedWork(work, "work", 50ms, 1));
          seen.push_back(outcome.failed() ? "settled with a failure" : "settled with a value");
        } catch (const CancelledError&) {
          seen.push_back("CancelledError");
        }
      }(log, after),
      owner, "settle", stop);
  clock.advance(10ms);
  stop.cancel();
  clock.advance(50ms);
  EXPECT_EQ(after, (std::vector<std::string>{"CancelledError"}));
  EXPECT_EQ(log->lines, (std::vector<std::string>{"work cancelled"}));
}

// settle(makeTask): the maker runs inside, so a maker that throws before it hands out a task leaves an
// outcome like a task that fails; a maker's cancellation still goes on up.
TEST_F(Settle, AMakerThatThrowsIsAnOutcomeToo) {
  struct Case {
    const char* name;
    std::string maker;  // "task", "failing task", "throws", "cancelled"
    const char* seen;
  };
  const std::vector<Case> cases = {
      {"the maker hands out a task", "task", "value 7"},
      {"the task fails", "failing task", "failed: work failed"},
      {"the maker throws", "throws", "failed: no such hook"},
      {"the maker is cancelled", "cancelled", "CancelledError"},
  };
  for (const Case& c : cases) {
    auto log = std::make_shared<WorkLog>();
    std::function<Task<int>()> maker = [log, kind = c.maker]() -> Task<int> {
      if (kind == "throws") throw std::runtime_error("no such hook");
      if (kind == "cancelled") throw CancelledError();
      return timedWork(log, "work", 10ms, 7, kind == "failing task");
    };
    auto ended = start([](std::function<Task<int>()> make) -> Task<std::string> {
      JobOutcome<int> outcome = co_await settle(make);
      co_return describe(outcome);
    }(maker));
    clock.advance(10ms);
    const std::string seen = ended->how() == "value" ? *ended->value : ended->how();
    EXPECT_EQ(seen, c.seen) << c.name;
  }
  EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace velmora::engine
