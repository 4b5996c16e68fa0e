/*
 * Drives coroutines over a real GLib main loop to check how a Task starts, finishes, fails and is
 * torn down, and how the cancel token and broadcast beside it behave. NextIdle supplies the wait:
 * it parks a coroutine on an idle source, so a test can look at the suspended state before the
 * loop turns. Tests then either run one task to its result with runUntilDone, or spawn it and
 * drain the loop.
 */
#include "engine/async/task.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/spawn.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

// A minimal main-loop awaitable for these tests: resumes after one idle turn, and tears its source down when
// destroyed mid-wait, as every engine awaitable must.
struct NextIdle {
  guint source = 0;
  ResumePoint point;
  bool await_ready() const { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> handle) {
    point = ResumePoint(handle);
    source = g_idle_add(
        [](gpointer self) -> gboolean {
          auto* me = static_cast<NextIdle*>(self);
          // Cleared before resuming, because the resumed coroutine may run on and destroy this
          // awaitable. With the id still set, the destructor would remove a source that is being
          // dispatched. For the same reason nothing may touch me after resume().
          me->source = 0;
          me->point.resume();
          return G_SOURCE_REMOVE;
        },
        this);
  }
  void await_resume() const {}
  ~NextIdle() {
    // Non-zero only while the idle turn is still due, that is, when the frame is destroyed during
    // the wait; without the removal the callback would run on a dead object.
    if (source) g_source_remove(source);
  }
};

Task<int> addLater(int a, int b) {
  co_await NextIdle{};
  co_return a + b;
}

Task<int> failLater() {
  co_await NextIdle{};
  throw std::runtime_error("boom");
}

TEST(Task, ValuesAndFailuresCrossCoAwait) {
  EXPECT_EQ(testing::runUntilDone(addLater(2, 3)), 5);
  auto caught = []() -> Task<std::string> {
    try {
      (void)co_await failLater();
    } catch (const std::runtime_error& error) {
      co_return std::string(error.what());
    }
    co_return std::string("no failure");
  };
  EXPECT_EQ(testing::runUntilDone(caught()), "boom");
  EXPECT_THROW(testing::runUntilDone(failLater()), std::runtime_error);
}

TEST(Task, IsLazyUntilAwaited) {
  bool started = false;
  auto make = [](bool& flag) -> Task<void> {
    flag = true;
    co_return;
  };
  {
    Task<void> never = make(started);
    // Gives a start that was queued on the loop the chance to show itself; the task is then
    // destroyed without having run.
    testing::drainMainLoop();
  }
  EXPECT_FALSE(started);
}

// An owner destroyed while its coroutine waits: the coroutine never resumes and its frame is freed.
TEST(AliveToken, OwnerDestroyedBeforeResumeStopsTheChain) {
  struct Owner {
    int resumed = 0;
    AliveToken alive;
  };
  auto frameLocal = std::make_shared<int>(0);
  auto owner = std::make_unique<Owner>();
  auto work = [](Owner* self, std::shared_ptr<int> held) -> Task<void> {
    co_await NextIdle{};
    co_await NextIdle{};
    self->resumed++;  // would touch freed memory under ASan if the chain resumed
    (void)held;
  };
  spawn(work(owner.get(), frameLocal), owner->alive, "owner-work");
  // One reference is the test's, the other is the coroutine's parameter, which lives in its frame
  // while it waits at the first NextIdle.
  EXPECT_EQ(frameLocal.use_count(), 2);
  owner.reset();
  testing::drainMainLoop();
  EXPECT_EQ(frameLocal.use_count(), 1) << "the torn-down frame still holds its locals";
}

TEST(Spawn, FailureReachesTheHandlerAndIsNotFatal) {
  std::string seen;
  // The handler writes to seen by reference and is held outside this test, so it is reset below
  // before seen goes out of scope.
  setTaskFailureHandler([&](std::string_view label, std::string_view message) {
    seen = std::string(label) + ": " + std::string(message);
  });
  spawn(failLater(), "doomed");
  testing::drainMainLoop();
  setTaskFailureHandler(nullptr);
  EXPECT_EQ(seen, "doomed: boom");
}

TEST(CancelToken, CallbacksRunOnceAndRegistrationsUnregister) {
  CancelToken token;
  int first = 0, second = 0;
  auto keep = token.onCancel([&] { ++first; });
  {
    // Its registration ends with this block, before cancel(), so second stays 0; keep lives on and
    // its callback runs on the first cancel() only.
    auto dropped = token.onCancel([&] { ++second; });
  }
  token.cancel();
  token.cancel();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(g_cancellable_is_cancelled(token.gcancellable()));
  EXPECT_THROW(token.throwIfCancelled(), CancelledError);
}

}  // namespace
}  // namespace velmora::engine

namespace velmora::engine {
namespace {

TEST(Broadcast, NoReplayOrderAndUnsubscribeDuringEmit) {
  Broadcast<int> numbers;
  std::vector<std::string> heard;
  numbers.emit(1);  // nobody listens yet: lost by design
  // Declared ahead of first, whose callback resets it, but filled in after first has subscribed,
  // so that "a" is called before "b".
  Subscription second;
  Subscription first = numbers.listen([&](const int& n) {
    heard.push_back("a" + std::to_string(n));
    second.reset();  // the later listener must not hear this emission any more
  });
  second = numbers.listen([&](const int& n) { heard.push_back("b" + std::to_string(n)); });
  Subscription thrower = numbers.listen([](const int&) { throw std::runtime_error("listener fault"); });
  Subscription third = numbers.listen([&](const int& n) { heard.push_back("c" + std::to_string(n)); });
  // Listener a records a2 and drops b, the thrower fails, and c still records c2. With a gone, the
  // next emission adds only c3.
  numbers.emit(2);
  first.reset();
  numbers.emit(3);
  EXPECT_EQ(heard, (std::vector<std::string>{"a2", "c2", "c3"}));
  Broadcast<void> ticks;
  int count = 0;
  Subscription tick = ticks.listen([&] { ++count; });
  ticks.emit();
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace velmora::engine
