// The one wait of the tests: what runs before each look, the fake clock moving with real time, the guard.

#include <gtest/gtest.h>

#include <chrono>

#include "engine/async/fake_clock.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

TEST(WaitFor, EachLookFollowsARunOfWhatComesBeforeIt) {
  int laidOut = 0;
  int looks = 0;
  EXPECT_TRUE(waitFor(
      [&] {
        ++looks;
        // The run before raises laidOut once ahead of each look, so the two counts stay equal; the
        // third look sees 3 and ends the wait.
        EXPECT_EQ(laidOut, looks) << "a look without the run before it";
        return laidOut >= 3;
      },
      {.before = [&] { ++laidOut; }, .poll = 1ms}));
  // Still 3 after the wait: no further run follows the look that succeeded.
  EXPECT_EQ(laidOut, 3);
}

TEST(WaitFor, TheFakeClockMovesWithRealTime) {
  FakeTime clock(false);
  const engine::Clock::TimePoint start = clock.now();
  // The clock is handed to the wait, which moves it; the condition reads only that clock, so it
  // holds once 30 ms have passed there.
  EXPECT_TRUE(waitFor([&] { return clock.now() - start >= 30ms; }, {.clock = &clock}));
  EXPECT_FALSE(waitFor([&] { return clock.now() - start >= 1h; }, {.guard = 50ms}))
      << "without it, it stands";
}

TEST(WaitFor, AConditionThatNeverHoldsEndsWithTheGuard) {
  // False is how a caller learns that the guard ran out.
  EXPECT_FALSE(waitFor([] { return false; }, {.poll = 5ms, .guard = 50ms}));
  EXPECT_FALSE(waitFor([] { return false; }, {.guard = 50ms}))
      << "with nothing to wake the loop but the guard";
}

}  // namespace
}  // namespace velmora::testing
