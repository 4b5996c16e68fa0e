/*
 * Runs coroutines that compete for an AsyncTurnQueue and checks, from a log they share, that turns
 * are given singly and in order, and that a waiter whose owner is gone does not block those behind
 * it. Each holder logs its entry, yields to the main loop a set number of times and logs its exit;
 * its turn ends with the coroutine's local variable. The queue and the log are passed by
 * reference, so they must outlive every spawned holder.
 */
#include "clientcore/core/storage/async_turn_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

// Suspends to the main loop once, as any real wait inside a held turn would.
struct YieldToLoop {
  bool await_ready() const noexcept { return false; }
  template <engine::detail::EnginePromise P>
  void await_suspend(std::coroutine_handle<P> handle) {
    engine::ResumePoint(handle).resumeLater();
  }
  void await_resume() const noexcept {}
};

// The name is taken by value because the coroutine still needs it after the spawning expression
// has ended.
engine::Task<void> holdTurn(AsyncTurnQueue& queue, std::vector<std::string>& log, std::string name,
                            int yields) {
  auto turn = co_await queue.acquire();
  log.push_back(name + " in");
  for (int i = 0; i < yields; ++i) co_await YieldToLoop{};
  log.push_back(name + " out");
}

TEST(AsyncTurnQueue, holdersRunOneAtATimeInTheOrderTheyAsked) {
  AsyncTurnQueue queue;
  std::vector<std::string> log;
  engine::spawn(holdTurn(queue, log, "a", 3));
  engine::spawn(holdTurn(queue, log, "b", 1));
  engine::spawn(holdTurn(queue, log, "c", 0));
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return log.size() == 6; }));
  EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "b in", "b out", "c in", "c out"}));
  EXPECT_FALSE(queue.busy());
}

TEST(AsyncTurnQueue, aWaiterWhoseOwnerIsGoneLeavesTheLine) {
  AsyncTurnQueue queue;
  std::vector<std::string> log;
  engine::spawn(holdTurn(queue, log, "a", 2));
  {
    engine::AliveToken owner;
    engine::spawn(holdTurn(queue, log, "gone", 0), owner);
  }
  engine::spawn(holdTurn(queue, log, "c", 0));
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return log.size() == 4; }));
  // Four lines may be reached before a wrongly kept waiter gets to run; draining the loop gives it
  // the chance to show up in the log.
  testing::drainMainLoop();
  EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "c in", "c out"}));
  EXPECT_FALSE(queue.busy());
}

TEST(AsyncTurnQueue, aTurnGivenToAWaiterThatIsTornDownPassesOn) {
  AsyncTurnQueue queue;
  std::vector<std::string> log;
  auto owner = std::make_unique<engine::AliveToken>();
  engine::spawn(holdTurn(queue, log, "a", 1));
  engine::spawn(holdTurn(queue, log, "gone", 0), *owner);
  engine::spawn(holdTurn(queue, log, "c", 0));
  // "a" releases from the loop and grants the turn to "gone", whose resumption is pending; its owner goes
  // before it runs.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return log.size() == 2; }));
  owner.reset();
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return log.size() == 4; }));
  EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "c in", "c out"}));
  EXPECT_FALSE(queue.busy());
}

}  // namespace
}  // namespace velmora
