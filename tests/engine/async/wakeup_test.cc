// The one-shot event (and the gate that many await): awaited directly, or as a task under withTimeout and
// whenAny; fired before or after the wait starts, fired twice, fired from the main loop; a waiter torn down
// before the event is never resumed.

#include "engine/async/wakeup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/gate.h"
#include "engine/async/with_timeout.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;
using asynctest::FrameProbe;
using asynctest::start;

class OneShot : public FakeTime {};

Task<int> awaitThenCount(Wakeup event, int& resumed) {
  co_await event;
  co_return ++resumed;
}

TEST_F(OneShot, TheWaiterResumesOnceWhicheverWayTheEventComes) {
  struct Case {
    const char* name;
    bool firedBefore;
    bool later;  // fireLater() rather than fire()
    bool twice;  // fired a second time after the waiter resumed
  };
  const Case cases[] = {
      {"fired inline while waiting", false, false, false},
      {"fired from the main loop while waiting", false, true, false},
      {"fired before the wait starts", true, false, false},
      {"fired twice", false, false, true},
      {"fired later twice", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wakeup event;
    int resumed = 0;
    if (c.firedBefore) event.fire();
    auto waiter = start(awaitThenCount(event, resumed));
    EXPECT_EQ(waiter->done, c.firedBefore);
    c.later ? event.fireLater() : event.fire();
    if (c.twice) c.later ? event.fireLater() : event.fire();
    clock.advance(0s);
    EXPECT_TRUE(event.fired());
    EXPECT_EQ(waiter->how(), "value");
    EXPECT_EQ(resumed, 1);
  }
}

TEST_F(OneShot, AsATaskItRacesATimeout) {
  Wakeup answered;
  auto inTime = start(withTimeout(answered.task(), 3s));
  clock.advance(2s);
  answered.fire();
  clock.advance(0s);
  EXPECT_EQ(inTime->how(), "value");

  Wakeup never;
  auto late = start(withTimeout(never.task(), 3s));
  clock.advance(3s);
  EXPECT_EQ(late->how(), "TimeoutError");
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(OneShot, AWaiterTornDownBeforeTheEventIsNeverResumed) {
  Wakeup event;
  int framesFreed = 0;
  int resumed = 0;
  {
    AliveToken owner;
    spawn(
        [](Wakeup e, int& count, FrameProbe) -> Task<void> {
          co_await e;
          ++count;
        }(event, resumed, FrameProbe(framesFreed)),
        owner, "waiter");
  }
  EXPECT_EQ(framesFreed, 1);
  event.fire();
  clock.advance(0s);
  EXPECT_EQ(resumed, 0);
  EXPECT_TRUE(failures.empty());
}

// Every waiter of a gate resumes once it opens, in the order they began to wait, and never inside open();
// one that waits after it opened goes on at once; one whose owner goes is never resumed and holds no other.
TEST_F(OneShot, AGateLetsEveryWaiterThroughOnceItOpens) {
  Gate gate;
  std::vector<std::string> order;
  const auto waitAs = [&](std::string name) {
    return [](Gate g, std::string who, std::vector<std::string>& into) -> Task<void> {
      co_await g.wait();
      into.push_back(who);
    }(gate, std::move(name), order);
  };
  auto first = start(waitAs("first"));
  int framesFreed = 0;
  {
    AliveToken owner;
    spawn(
        [](Gate g, std::vector<std::string>& into, FrameProbe) -> Task<void> {
          co_await g.wait();
          into.push_back("gone");
        }(gate, order, FrameProbe(framesFreed)),
        owner, "gone");
  }
  auto second = start(waitAs("second"));
  EXPECT_FALSE(gate.isOpen());
  gate.open();
  EXPECT_TRUE(order.empty());
  clock.advance(0s);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(framesFreed, 1);
  auto late = start(waitAs("late"));
  EXPECT_TRUE(late->done);
  gate.open();
  clock.advance(0s);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "late"}));
  EXPECT_EQ(first->how(), "value");
  EXPECT_EQ(second->how(), "value");
  EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace velmora::engine
