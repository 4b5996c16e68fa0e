#include "engine/async/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"
#include "engine/async/periodic_timer.h"
#include "engine/async/real_clock.h"
#include "tests/engine/async/fake_time_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;

class Timers : public FakeTime {
 protected:
  // Milliseconds of fake time since the test started.
  long long elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - startedAt).count();
  }
  Clock::TimePoint startedAt = clock.now();
};

TEST_F(Timers, FireInDueOrderWithEqualDueTimesInSchedulingOrder) {
  std::vector<std::string> fired;
  Timer late(300ms, [&] { fired.push_back("late@" + std::to_string(elapsedMs())); });
  Timer first(100ms, [&] { fired.push_back("first@" + std::to_string(elapsedMs())); });
  Timer tieA(200ms, [&] { fired.push_back("tieA@" + std::to_string(elapsedMs())); });
  Timer tieB(200ms, [&] { fired.push_back("tieB@" + std::to_string(elapsedMs())); });
  clock.advance(299ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"first@100", "tieA@200", "tieB@200"}));
  EXPECT_TRUE(late.pending());
  clock.advance(1ms);
  EXPECT_EQ(fired.back(), "late@300");
  EXPECT_FALSE(late.pending());
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(Timers, CancelledBeforeItFiresNeverFires) {
  struct Case {
    const char* name;
    void (*stop)(std::unique_ptr<Timer>&);
  };
  const Case cases[] = {
      {"cancel()", [](std::unique_ptr<Timer>& t) { t->cancel(); }},
      {"destroyed", [](std::unique_ptr<Timer>& t) { t.reset(); }},
      {"restarted with another callback", [](std::unique_ptr<Timer>& t) { t->start(1h, [] {}); }},
      {"moved over", [](std::unique_ptr<Timer>& t) { *t = Timer(); }},
  };
  for (const auto& c : cases) {
    int fired = 0;
    auto timer = std::make_unique<Timer>(50ms, [&] { ++fired; });
    clock.advance(49ms);
    c.stop(timer);
    clock.advance(10s);
    EXPECT_EQ(fired, 0) << c.name;
  }
}

TEST_F(Timers, RestartPushesTheDueTimeAndAMovedTimerStillFires) {
  int fired = 0;
  Timer timer(100ms, [&] { ++fired; });
  clock.advance(80ms);
  timer.start(100ms, [&] { ++fired; });
  clock.advance(99ms);
  EXPECT_EQ(fired, 0);
  Timer moved = std::move(timer);
  EXPECT_FALSE(timer.pending());
  clock.advance(1ms);
  EXPECT_EQ(fired, 1);
}

TEST_F(Timers, ACallbackMayDestroyItsOwnTimer) {
  auto timer = std::make_unique<Timer>();
  int fired = 0;
  timer->start(10ms, [&] {
    ++fired;
    timer.reset();
  });
  clock.advance(10ms);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST_F(Timers, AThrowingCallbackIsReportedAndTheClockGoesOn) {
  int later = 0;
  Timer bad(10ms, [] { throw std::runtime_error("tick fault"); });
  Timer good(20ms, [&] { ++later; });
  clock.advance(30ms);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(failures, (std::vector<std::string>{"timer: tick fault"}));
}

TEST_F(Timers, ATimerOutlivingItsClockIsHarmless) {
  Timer outlives;
  {
    FakeClock shortLived;
    ScopedClockOverride use(shortLived);
    outlives.start(1s, [] { ADD_FAILURE() << "fired after its clock was gone"; });
  }
  outlives.cancel();  // must not reach the destroyed clock
  clock.advance(2s);
}

TEST_F(Timers, PeriodicTicksAtFixedRateAndStopsWhenDestroyed) {
  std::vector<long long> ticks;
  auto ticker = std::make_unique<PeriodicTimer>(30s, [&] { ticks.push_back(elapsedMs() / 1000); });
  clock.advance(95s);
  EXPECT_EQ(ticks, (std::vector<long long>{30, 60, 90}));
  ticker.reset();
  EXPECT_EQ(clock.pendingTimers(), 0u);
  clock.advance(1h);
  EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(Timers, PeriodicTickMayStopOrRestartItself) {
  int ticks = 0;
  PeriodicTimer ticker;
  ticker.start(10s, [&] {
    if (++ticks == 2) ticker.stop();
  });
  clock.advance(1min);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(ticker.running());

  std::vector<long long> restarted;
  ticker.start(10s, [&] {
    restarted.push_back(elapsedMs() / 1000);
    if (restarted.size() == 1) ticker.start(25s, [&] { restarted.push_back(elapsedMs() / 1000); });
  });
  clock.advance(60s);  // restarted at 60 s: a tick at 70 s, then every 25 s from there
  EXPECT_EQ(restarted, (std::vector<long long>{70, 95, 120}));
}

TEST_F(Timers, PeriodicRejectsANonPositiveInterval) {
  PeriodicTimer ticker;
  EXPECT_THROW(ticker.start(0s, [] {}), std::invalid_argument);
  EXPECT_FALSE(ticker.running());
}

// The real clock, without any assertion on how long things take: only that timers fire, in order, and that
// a cancelled one does not.
// The order of due timers is the fake clock's business (above): on the real loop two timers that are both
// overdue when the loop wakes may be dispatched in either order, so only firing and cancelling count here.
TEST(RealClock, FiresDueTimersAndCancelledTimersStayQuiet) {
  RealClock clock;
  ScopedClockOverride use(clock);
  std::vector<int> fired;
  Timer second(3ms, [&] { fired.push_back(2); });
  Timer cancelled(1ms, [&] { fired.push_back(0); });
  Timer first(1ms, [&] { fired.push_back(1); });
  cancelled.cancel();
  ASSERT_TRUE(velmora::testing::runMainLoopUntil([&] { return fired.size() == 2; }));
  std::sort(fired.begin(), fired.end());
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  Timer pendingAtExit(1h, [] {});  // removed from the main context when the clock goes
}

}  // namespace
}  // namespace velmora::engine
