// The sign-in lockout's countdown on a fake clock.
#include "clientcore/features/auth/state/lockout_countdown.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/async/fake_clock.h"
#include "tests/support/fake_time.h"

namespace velmora::auth {
namespace {

// Runs the lockout countdown on a clock that moves only when the test advances it, and collects
// each number passed to the callback. Starting reports the full count at once, and every second
// then reports one less, so 3 gives 3, 2, 1, 0 even when two seconds pass in one step. After zero
// nothing more is reported.
TEST(LockoutCountdown, CountsDownOncePerSecondAndEndsAtZero) {
  velmora::testing::FakeTime clock;
  std::vector<std::int64_t> heard;
  LockoutCountdown countdown([&](std::int64_t left) { heard.push_back(left); });
  countdown.start(3);
  EXPECT_TRUE(countdown.locked());
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(countdown.secondsLeft(), 2);
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(countdown.secondsLeft(), 0);
  EXPECT_FALSE(countdown.locked());
  clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(heard, (std::vector<std::int64_t>{3, 2, 1, 0}));

  heard.clear();
  countdown.start(75);
  clock.advance(std::chrono::seconds(30));
  // The first count stands at 45 here, and two seconds later it would be at 43, so ending at 0
  // shows that only the new one counts.
  countdown.start(2);  // a new lockout replaces the running one
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(countdown.secondsLeft(), 0);
  EXPECT_EQ(heard.front(), 75);
  EXPECT_EQ(heard.back(), 0);

  countdown.start(0);
  EXPECT_FALSE(countdown.locked()) << "nothing to count";
  countdown.start(10);
  countdown.cancel();
  EXPECT_FALSE(countdown.locked());
}

}  // namespace
}  // namespace velmora::auth
