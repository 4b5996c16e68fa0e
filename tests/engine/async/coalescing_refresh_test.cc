// The coalescing refresh: bursts per key cost two runs at most, distinct keys run within the limit and wait
// in order, an overflow of waiting keys drops the oldest with one log line, a failure ends only its run,
// cancel() and destruction stop everything, and runs that end at once keep the stack flat.

#include "engine/async/coalescing_refresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/sleep_for.h"
#include "tests/engine/async/fake_time_fixture.h"
#include "tests/support/engine_warning_log.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;

class Coalescing : public FakeTime {
 protected:
  // What each run saw: "<key> start", "<key> end" (or "<key> cancelled").
  std::vector<std::string> log;
  int inFlight = 0;
  int mostInFlight = 0;
  std::set<std::string> failing;

  Task<void> work(std::string key, Clock::Duration takes) {
    log.push_back(key + " start");
    ++inFlight;
    mostInFlight = std::max(mostInFlight, inFlight);
    struct Leave {
      int& count;
      ~Leave() { --count; }
    } leave{inFlight};
    try {
      co_await sleepFor(takes);
    } catch (const CancelledError&) {
      log.push_back(key + " cancelled");
      throw;
    }
    log.push_back(key + " end");
    if (failing.contains(key)) throw std::runtime_error(key + " failed");
  }
  CoalescingRefresh<std::string>::Operation operation(Clock::Duration takes = 1s) {
    return [this, takes](const std::string& key) { return work(key, takes); };
  }
  int runsOf(const std::string& key) const {
    return static_cast<int>(std::count(log.begin(), log.end(), key + " start"));
  }
};

TEST_F(Coalescing, ABurstForOneKeyCostsTwoRunsAtMost) {
  struct Case {
    const char* what;
    int requests;
    bool whileRunning;  // the burst comes while the first run is in flight, not all in one turn
    int runs;
  };
  const Case cases[] = {
      {"one request", 1, false, 1},
      {"200 in one turn", 200, false, 2},
      {"200 spread over the run", 200, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    CoalescingRefresh<std::string> refresh("test", operation());
    for (int i = 0; i < c.requests; ++i) {
      refresh.request("k");
      if (c.whileRunning) clock.advance(4ms);
    }
    clock.advance(3s);
    EXPECT_EQ(runsOf("k"), c.runs);
    EXPECT_TRUE(refresh.idle());
    // The queued run starts only once the first has ended: never two of one key at a time.
    if (c.runs == 2) {
      EXPECT_EQ(log, (std::vector<std::string>{"k start", "k end", "k start", "k end"}));
    }
  }
}

TEST_F(Coalescing, DistinctKeysRunWithinTheLimitAndWaitInOrder) {
  CoalescingRefresh<std::string> fetches("test", operation(), {.running = 2, .waiting = 100});
  for (const char* key : {"a", "b", "c", "d", "c", "a", "e"}) fetches.request(key);
  clock.advance(10s);
  EXPECT_EQ(mostInFlight, 2);
  // "c", asked twice while it waited, runs once; "a", asked again while it ran, runs again as soon as its
  // first run ends, in its own place.
  std::vector<std::string> starts;
  for (const std::string& line : log)
    if (line.ends_with(" start")) starts.push_back(line.substr(0, line.size() - 6));
  EXPECT_EQ(starts, (std::vector<std::string>{"a", "b", "a", "c", "d", "e"}));
  EXPECT_TRUE(fetches.idle());
}

TEST_F(Coalescing, AFloodOfDistinctKeysKeepsTheNewestWaitingOnesAndLogsOnce) {
  velmora::testing::EngineWarningLog warnings;
  CoalescingRefresh<std::string> fetches("voicemail", operation(), {.running = 1, .waiting = 3});
  for (int i = 0; i < 200; ++i) fetches.request("v" + std::to_string(i));
  clock.advance(10s);
  std::vector<std::string> starts;
  for (const std::string& line : log)
    if (line.ends_with(" start")) starts.push_back(line.substr(0, line.size() - 6));
  EXPECT_EQ(starts, (std::vector<std::string>{"v0", "v197", "v198", "v199"}));
  ASSERT_EQ(warnings.lines().size(), 1u);
  EXPECT_EQ(warnings.lines()[0],
            "'voicemail': more than 3 keys waited for a run; the oldest waiting ones are dropped");
  // A later overflow, after the list emptied, is logged again.
  for (int i = 0; i < 10; ++i) fetches.request("w" + std::to_string(i));
  clock.advance(10s);
  EXPECT_EQ(warnings.lines().size(), 2u);
}

TEST_F(Coalescing, AFailureEndsOnlyItsRunAndTheQueuedOneStillRuns) {
  failing.insert("k");
  CoalescingRefresh<std::string> refresh("refresh", operation());
  refresh.request("k");
  refresh.request("k");
  clock.advance(3s);
  EXPECT_EQ(runsOf("k"), 2);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0], "refresh: k failed");
}

TEST_F(Coalescing, CancelAndDestructionStopTheRunsAndDropWhatWaits) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "cancel()");
    log.clear();
    std::optional<CoalescingRefresh<std::string>> fetches;
    fetches.emplace("test", operation(), CoalescingLimits{.running = 1, .waiting = 10});
    fetches->request("a");
    fetches->request("a");
    fetches->request("b");
    clock.advance(500ms);
    if (destroy) {
      fetches.reset();
    } else {
      fetches->cancel();
      EXPECT_TRUE(fetches->idle());
    }
    clock.advance(5s);
    // cancel() ends the run's awaits with CancelledError; destruction tears its frame down on the spot.
    const std::vector<std::string> expected =
        destroy ? std::vector<std::string>{"a start"} : std::vector<std::string>{"a start", "a cancelled"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(inFlight, 0) << "the run's frame is gone";
    if (!destroy) {
      // Usable again afterwards.
      fetches->request("c");
      clock.advance(2s);
      EXPECT_EQ(log.back(), "c end");
    }
  }
  EXPECT_TRUE(failures.empty());
}

TEST_F(Coalescing, RunsThatEndAtOnceStartTheWaitingKeysWithoutNesting) {
  int runs = 0;
  CoalescingRefresh<int> counts("count",
                                [&](const int& key) -> Task<void> {
                                  ++runs;
                                  if (key == 0)
                                    co_await sleepFor(1s);  // the others end inside the call that starts them
                                },
                                {.running = 1, .waiting = 100'000});
  for (int i = 0; i < 100'000; ++i) counts.request(i);
  EXPECT_EQ(runs, 1);
  // When the first ends, every waiting key runs and ends in turn: a start inside an ending run would nest
  // 100,000 deep.
  clock.advance(1s);
  EXPECT_EQ(runs, 100'000);
  EXPECT_TRUE(counts.idle());
}

TEST_F(Coalescing, ASingleKeyTakesAnOperationWithoutOne) {
  int runs = 0;
  CoalescingRefresh<> search("search", [&]() -> Task<void> {
    ++runs;
    co_await sleepFor(1s);
  });
  for (int i = 0; i < 50; ++i) search.request();
  EXPECT_TRUE(search.busy());
  clock.advance(5s);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(search.busy());
}

}  // namespace
}  // namespace velmora::engine
