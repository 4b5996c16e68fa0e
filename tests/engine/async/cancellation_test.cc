// Cancellation that reaches everything it should: a throwing cancel callback neither stops the callbacks
// after it nor escapes from an owner's destruction, and a chain that is told to stop while it waits on a
// one-shot event ends at once instead of waiting for an event that may never come.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/sleep_for.h"
#include "engine/async/wakeup.h"
#include "engine/async/with_timeout.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;
using asynctest::FrameProbe;
using asynctest::start;

class Cancellation : public FakeTime {};

TEST_F(Cancellation, AThrowingCallbackIsReportedAndTheOthersStillRun) {
  CancelToken stop;
  std::vector<std::string> ran;
  auto first = stop.onCancel([&] { ran.push_back("first"); });
  auto bad = stop.onCancel([] { throw std::runtime_error("listener bug"); });
  auto third = stop.onCancel([&] { ran.push_back("third"); });
  auto sleeper = start(sleepFor(300ms, stop));
  EXPECT_NO_THROW(stop.cancel());
  EXPECT_TRUE(stop.isCancelled());
  clock.advance(0s);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(sleeper->how(), "CancelledError")
      << "the sleep registered after the bad callback was never stopped";
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("listener bug"), std::string::npos);
}

TEST_F(Cancellation, AThrowingCallbackOnAChainTokenDoesNotEscapeTheOwnersDestruction) {
  int framesFreed = 0;
  auto owner = std::make_unique<AliveToken>();
  spawn(
      [](FrameProbe) -> Task<void> {
        CancelToken chain = co_await currentCancelToken();
        auto registration = chain.onCancel([] { throw std::runtime_error("listener bug"); });
        co_await sleepFor(10s);
      }(FrameProbe(framesFreed)),
      *owner, "work");
  owner.reset();  // would call std::terminate if the failure escaped ~AliveToken
  EXPECT_EQ(framesFreed, 1);
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

// withTimeout() gives up on a task that waits on a wake-up nobody fires: the task's own chain is cancelled,
// so it ends with CancelledError right away and its frame is freed, instead of staying suspended for good.
TEST_F(Cancellation, AChainCancelledWhileItWaitsOnAWakeupEndsAtOnce) {
  Wakeup never;
  int framesFreed = 0;
  std::string innerEnded = "running";
  auto inner = [](Wakeup wakeup, std::string& how, FrameProbe) -> Task<void> {
    try {
      co_await wakeup.wait();
      how = "woken";
    } catch (const CancelledError&) {
      how = "CancelledError";
    }
  };
  auto outer = start(withTimeout(inner(never, innerEnded, FrameProbe(framesFreed)), 1s));
  clock.advance(1s);
  EXPECT_EQ(outer->how(), "TimeoutError");
  EXPECT_EQ(innerEnded, "CancelledError");
  EXPECT_EQ(framesFreed, 1);
  never.fire();  // a late event goes nowhere
  clock.advance(0s);
  EXPECT_EQ(innerEnded, "CancelledError");
}

// Whichever comes first decides: a wake-up already on its way (fired from a destructor, resumed from the main
// loop) is not turned into a cancellation by a cancel that follows it, and the other way round.
TEST_F(Cancellation, TheFirstOfWakeupAndCancellationWins) {
  struct Case {
    const char* name;
    bool fireFirst;
    const char* ended;
  };
  for (const Case& c : {Case{"woken, then cancelled", true, "woken"},
                        Case{"cancelled, then woken", false, "CancelledError"}}) {
    Wakeup wakeup;
    CancelToken stop;
    AliveToken owner;
    std::string how = "running";
    spawn(
        [](Wakeup w, std::string& out) -> Task<void> {
          try {
            co_await w.wait();
            out = "woken";
          } catch (const CancelledError&) {
            out = "CancelledError";
          }
        }(wakeup, how),
        owner, c.name, stop);
    if (c.fireFirst) {
      wakeup.fireLater();
      stop.cancel();
    } else {
      stop.cancel();
      wakeup.fireLater();
    }
    EXPECT_EQ(how, "running") << c.name << ": resumed inline";
    clock.advance(0s);
    EXPECT_EQ(how, c.ended) << c.name;
  }
}

}  // namespace
}  // namespace velmora::engine
