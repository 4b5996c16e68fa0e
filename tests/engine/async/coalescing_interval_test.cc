// The coalescing refresh with a minimum interval, on the fake clock: a flood of requests for a key (10,000
// over ten seconds, as live events bring them) costs one run per interval however fast each run ends, the
// last request of a burst is still followed by a run, and other keys are not held by one key's interval.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/async/coalescing_refresh.h"
#include "engine/async/sleep_for.h"
#include "tests/engine/async/fake_time_fixture.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;

class CoalescingInterval : public asynctest::FakeTime {
 protected:
  // When each run of each key started, in fake time since `origin`.
  std::map<std::string, std::vector<Clock::Duration>> starts;
  Clock::TimePoint origin = clock.now();

  CoalescingRefresh<std::string>::Operation operation(Clock::Duration takes) {
    return [this, takes](const std::string& key) -> Task<void> {
      starts[key].push_back(clock.now() - origin);
      co_await sleepFor(takes);
    };
  }
  int runsOf(const std::string& key) { return static_cast<int>(starts[key].size()); }
  // The runs of `key` that started in each whole second.
  std::map<long, int> perSecond(const std::string& key) {
    std::map<long, int> counts;
    for (const Clock::Duration at : starts[key])
      ++counts[static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(at).count())];
    return counts;
  }
};

TEST_F(CoalescingInterval, AFloodCostsOneRunPerKeyAndInterval) {
  struct Case {
    const char* what;
    Clock::Duration takes;
  };
  const Case cases[] = {
      {"runs that end at once", 0ms},
      {"runs of 90 ms", 90ms},
      {"runs longer than the interval", 1500ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    starts.clear();
    origin = clock.now();
    CoalescingRefresh<std::string> refresh("test", operation(c.takes), {.minInterval = 1s});
    // 10,000 requests of each of two keys over ten seconds: one every millisecond.
    for (int i = 0; i < 10000; ++i) {
      refresh.request("subscriptions");
      refresh.request("contacts");
      clock.advance(1ms);
    }
    const Clock::Duration lastRequest = clock.now() - origin - 1ms;
    clock.advance(3s);
    testing::drainMainLoop();
    EXPECT_TRUE(refresh.idle());
    for (const std::string key : {"subscriptions", "contacts"}) {
      SCOPED_TRACE(key);
      for (const auto& [second, count] : perSecond(key))
        EXPECT_LE(count, 1) << count << " runs in second " << second;
      for (std::size_t i = 1; i < starts[key].size(); ++i) EXPECT_GE(starts[key][i] - starts[key][i - 1], 1s);
      EXPECT_GE(runsOf(key), c.takes > 1s ? 7 : 10) << "starved";
      ASSERT_FALSE(starts[key].empty());
      EXPECT_GE(starts[key].back(), lastRequest) << "the last request was not followed by a run";
    }
  }
}

TEST_F(CoalescingInterval, ARequestAfterTheIntervalRunsAtOnce) {
  CoalescingRefresh<std::string> refresh("test", operation(0ms), {.minInterval = 1s});
  refresh.request("k");
  testing::drainMainLoop();
  EXPECT_EQ(runsOf("k"), 1);
  clock.advance(1s);
  testing::drainMainLoop();
  EXPECT_TRUE(refresh.idle());
  refresh.request("k");
  testing::drainMainLoop();
  EXPECT_EQ(runsOf("k"), 2) << "a request after a quiet interval waited";
}

}  // namespace
}  // namespace velmora::engine
