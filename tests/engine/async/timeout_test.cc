/*
 * Checks sleepFor and withTimeout on a fake clock, so that hours pass without waiting and each
 * outcome falls at an exact time. Tests start a task, move the clock, then ask how() for the way
 * it ended: a value, an error's name or its message. Many also require that no timer is pending
 * afterwards, which shows that the losing side of a race was cancelled and not merely ignored.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/async/sleep_for.h"
#include "engine/async/with_timeout.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;
using asynctest::start;

Task<int> valueAfter(Clock::Duration delay, int value) {
  co_await sleepFor(delay);
  co_return value;
}

// The message is taken by value because the body runs only once awaited, by when a temporary
// string made at the call would be gone.
Task<int> failAfter(Clock::Duration delay, std::string message) {
  co_await sleepFor(delay);
  throw std::runtime_error(message);
}

class SleepAndTimeout : public FakeTime {};

TEST_F(SleepAndTimeout, SleepEndsAtItsFakeTimeOrWithCancelledError) {
  struct Case {
    const char* name;
    bool cancelBefore;  // the token is cancelled before the sleep starts
    bool cancelDuring;
    const char* expected;
  };
  const Case cases[] = {
      {"runs out", false, false, "value"},
      {"cancelled while sleeping", false, true, "CancelledError"},
      {"cancelled before", true, false, "CancelledError"},
  };
  for (const auto& c : cases) {
    CancelToken token;
    if (c.cancelBefore) token.cancel();
    auto sleeper = start(sleepFor(10s, token));
    clock.advance(5s);
    // A token cancelled beforehand may already have ended the sleep, so that case is let off here;
    // the other two must still be asleep at 5 s of 10 s.
    EXPECT_FALSE(sleeper->done && !c.cancelBefore) << c.name;
    if (c.cancelDuring) token.cancel();
    clock.advance(0s);  // lets the cancellation's idle resume run
    if (c.cancelDuring || c.cancelBefore) {
      EXPECT_EQ(sleeper->how(), c.expected) << c.name;
    }
    // Reaches the full 10 s: the undisturbed sleep ends with its value, and a cancelled one must
    // keep the outcome it already had.
    clock.advance(5s);
    EXPECT_EQ(sleeper->how(), c.expected) << c.name;
    EXPECT_EQ(clock.pendingTimers(), 0u) << c.name;
  }
}

TEST_F(SleepAndTimeout, TimeoutWinsOrLoses) {
  struct Case {
    const char* name;
    Clock::Duration work;
    Clock::Duration limit;
    bool workFails;
    const char* expected;
    long long endedAtMs;
  };
  const Case cases[] = {
      {"work first", 1s, 5s, false, "value", 1000},
      {"time first", 5s, 1s, false, "TimeoutError", 1000},
      {"failure first", 1s, 5s, true, "work fault", 1000},
      {"time before a late failure", 5s, 1s, true, "TimeoutError", 1000},
  };
  for (const auto& c : cases) {
    // The clock is shared by the cases and each moves it on by 10 s, so the end is measured from
    // here. It should be the smaller of work and limit: 5 s of work under a 1 s limit ends at 1000
    // ms.
    const auto began = clock.now();
    Clock::TimePoint endedAt{};
    auto body = [](Task<int> inner, Clock::Duration limit, Clock::TimePoint& at,
                   FakeClock& fake) -> Task<int> {
      try {
        int value = co_await withTimeout(std::move(inner), limit);
        at = fake.now();
        co_return value;
      } catch (...) {
        // The time is noted on the failing path too, then the error goes on unchanged so that
        // how() can name it.
        at = fake.now();
        throw;
      }
    };
    auto work = c.workFails ? failAfter(c.work, "work fault") : valueAfter(c.work, 42);
    auto ended = start(body(std::move(work), c.limit, endedAt, clock));
    // Goes past both work and limit, so a loser that was left running would get its chance to
    // finish or fail late.
    clock.advance(10s);
    EXPECT_EQ(ended->how(), c.expected) << c.name;
    if (ended->value) {
      EXPECT_EQ(*ended->value, 42) << c.name;
    }
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - began).count(), c.endedAtMs)
        << c.name;
    EXPECT_EQ(clock.pendingTimers(), 0u) << c.name << ": the loser's timer is left behind";
  }
  // The streamed front() is evaluated only when the expectation fails, so it is not called on an
  // empty list.
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(SleepAndTimeout, ATaskThatNeverSuspendsWinsAtOnce) {
  auto immediate = []() -> Task<std::string> { co_return "now"; };
  // The clock is not moved: the task has to be finished by the time start() returns, with no limit
  // timer left pending.
  auto ended = start(withTimeout(immediate(), 1s));
  EXPECT_EQ(ended->how(), "value");
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

// The inner task sees its own cancel token fire when time wins, as an HTTP request awaited inside
// withTimeout() would, and its frame is freed once it has wound down.
TEST_F(SleepAndTimeout, TimeoutCancelsTheInnerTaskAndLetsItFinish) {
  struct Seen {
    bool tokenCancelled = false;
    bool innerEnded = false;
    std::string innerFailure;
  };
  auto seen = std::make_shared<Seen>();
  int framesFreed = 0;
  // The unnamed probe is kept in the coroutine's frame, so framesFreed tells when that frame is
  // destroyed.
  auto inner = [](std::shared_ptr<Seen> seen, asynctest::FrameProbe) -> Task<int> {
    CancelToken token = co_await currentCancelToken();
    // The registration has to stay in scope across the sleep, since dropping it would unregister
    // the callback.
    auto registration = token.onCancel([seen] { seen->tokenCancelled = true; });
    try {
      // No token is passed, yet the timeout still ends this sleep at 2 s, through the cancel token
      // of the task's own context.
      co_await sleepFor(1h);
    } catch (const CancelledError&) {
      seen->innerFailure = "CancelledError";
    }
    seen->innerEnded = true;
    // Arrives after the limit has won, so the 7 is discarded and the outer task still ends with
    // TimeoutError.
    co_return 7;
  };
  auto outer = start(withTimeout(inner(seen, asynctest::FrameProbe(framesFreed)), 2s));
  clock.advance(2s);
  EXPECT_EQ(outer->how(), "TimeoutError");
  EXPECT_TRUE(seen->tokenCancelled);
  EXPECT_TRUE(seen->innerEnded) << "the inner task must wind down on its own";
  EXPECT_EQ(seen->innerFailure, "CancelledError");
  EXPECT_EQ(framesFreed, 1);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

// The parent's cancel token reaches the inner task through its child context, and each nested timeout
// cancels only what lies inside it.
TEST_F(SleepAndTimeout, NestedTimeoutsCancelFromTheOutsideIn) {
  auto innermostCancelled = std::make_shared<bool>(false);
  auto deep = [](std::shared_ptr<bool> cancelled) -> Task<int> {
    try {
      co_await sleepFor(1h);
    } catch (const CancelledError&) {
      *cancelled = true;
      throw;
    }
    co_return 1;
  };
  auto middle = [](Task<int> inner) -> Task<int> {
    try {
      co_return co_await withTimeout(std::move(inner), 10s);  // the outer limit comes first
    } catch (const TimeoutError&) {
      // Turns the 10 s limit's own TimeoutError into a value, so it cannot be mistaken for the 3 s
      // one expected below.
      co_return -1;
    }
  };
  auto ended = start(withTimeout(middle(deep(innermostCancelled)), 3s));
  clock.advance(3s);
  EXPECT_EQ(ended->how(), "TimeoutError");
  EXPECT_TRUE(*innermostCancelled);
  // Passes the 10 s limit but not the 1 h sleep, so a sleep timer that outlived its cancellation
  // would still be counted.
  clock.advance(1min);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

Task<int> level3() {
  co_await sleepFor(1s);
  throw std::out_of_range("deep fault");
}
// co_await binds tighter than +, so 1 is added to the awaited result; when level3 throws, the
// addition is skipped.
Task<int> level2() { co_return co_await level3() + 1; }
Task<int> level1() {
  int value = co_await withTimeout(level2(), 1min);
  co_return value + 1;
}

TEST_F(SleepAndTimeout, AFailureCrossesSeveralAwaitLevelsWithItsType) {
  auto caught = std::make_shared<std::string>();
  auto top = [](std::shared_ptr<std::string> out) -> Task<void> {
    try {
      (void)co_await level1();
    } catch (const std::out_of_range& error) {
      *out = std::string("out_of_range: ") + error.what();
    }
  };
  // The error is thrown at 1 s and passes level2, the timeout and level1 before top catches it, so
  // top itself ends normally and how() says "value".
  auto ended = start(top(caught));
  clock.advance(1s);
  EXPECT_EQ(ended->how(), "value");
  EXPECT_EQ(*caught, "out_of_range: deep fault");
}

}  // namespace
}  // namespace velmora::engine
