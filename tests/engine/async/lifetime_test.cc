// An owner that goes while its coroutines wait: whatever they wait on, none resumes into the owner, every
// frame is freed and no timer or registration is left behind. Run under ASan, a resumption into the
// destroyed owner is a use-after-free report.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/broadcast.h"
#include "engine/async/latest_wins.h"
#include "engine/async/single_flight.h"
#include "engine/async/sleep_for.h"
#include "engine/async/when_all.h"
#include "engine/async/with_timeout.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;
using asynctest::FrameProbe;

// Stands for a widget or a service: its coroutines write into it after each wait.
struct Owner {
  std::vector<std::string> resumed;
  std::unique_ptr<int> heap = std::make_unique<int>(1);
  AliveToken alive;  // last, so it goes first
};

// What the owner's coroutine waits on; a fresh one per case.
using Wait = std::function<Task<void>()>;

Task<void> ownerWork(Owner* self, Wait wait, FrameProbe probe, std::shared_ptr<int> held) {
  co_await wait();
  self->resumed.push_back("after wait");  // a use-after-free if the owner is gone
  *self->heap += 1;
  (void)probe;
  (void)held;
}

class OwnerGone : public FakeTime {};

TEST_F(OwnerGone, NoWaitResumesIntoADestroyedOwner) {
  SingleFlight<void> sharedFlight;
  Broadcast<int> never;
  struct Case {
    const char* name;
    Wait wait;
  };
  const std::vector<Case> cases = {
      {"sleepFor", [] { return sleepFor(10s); }},
      {"withTimeout around a sleep", [] { return withTimeout(sleepFor(1h), 10s); }},
      {"withTimeout whose limit has passed, inner task still winding down",
       [] {
         return []() -> Task<void> {
           try {
             co_await withTimeout(sleepFor(1h), 1s);
           } catch (const TimeoutError&) {
           }
           co_await sleepFor(10s);
         }();
       }},
      {"whenAll",
       [] {
         return [](Task<std::tuple<std::monostate, std::monostate>> t) -> Task<void> {
           (void)co_await std::move(t);
         }(whenAll(sleepFor(10s), sleepFor(20s)));
       }},
      {"whenAll of vectors",
       [] {
         std::vector<Task<void>> tasks;
         tasks.push_back(sleepFor(10s));
         tasks.push_back(withTimeout(sleepFor(1h), 30s));
         return whenAll(std::move(tasks));
       }},
      {"SingleFlight", [&sharedFlight] { return sharedFlight.run([] { return sleepFor(10s); }); }},
  };
  for (const auto& c : cases) {
    int framesFreed = 0;
    auto held = std::make_shared<int>(0);
    auto owner = std::make_unique<Owner>();
    spawn(ownerWork(owner.get(), c.wait, FrameProbe(framesFreed), held), owner->alive, c.name);
    clock.advance(2s);
    EXPECT_EQ(framesFreed, 0) << c.name << ": should still be waiting";
    owner.reset();
    clock.advance(0s);  // the tear-down runs from the main loop
    EXPECT_EQ(framesFreed, 1) << c.name;
    EXPECT_EQ(held.use_count(), 1) << c.name << ": the frame still holds its locals";
    clock.advance(2h);  // whatever the owner waited on ends now, if it is still there
    EXPECT_EQ(framesFreed, 1) << c.name;
  }
  clock.advance(1h);
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// An awaitable of another subsystem that ignores cancellation and keeps its ResumePoint where that
// subsystem can reach it: resuming it after the owner went must do nothing, before and after the tear-down,
// and the frame must be freed without waiting for it.
struct HeldElsewhere {
  ResumePoint* slot;
  bool await_ready() const noexcept { return false; }
  template <detail::EnginePromise P>
  void await_suspend(std::coroutine_handle<P> handle) {
    *slot = ResumePoint(handle);
  }
  void await_resume() const noexcept {}
};

TEST_F(OwnerGone, AResumePointHeldElsewhereIsInertOnceTheOwnerIsGone) {
  struct Case {
    const char* name;
    bool resumeBeforeTeardown;
  };
  for (const Case& c : {Case{"resumed before the tear-down ran", true}, Case{"resumed after it", false}}) {
    ResumePoint slot;
    int framesFreed = 0;
    auto owner = std::make_unique<Owner>();
    Wait wait = [&slot]() -> Task<void> { co_await HeldElsewhere{&slot}; };
    spawn(ownerWork(owner.get(), wait, FrameProbe(framesFreed), nullptr), owner->alive, c.name);
    ASSERT_TRUE(slot) << c.name;
    owner.reset();
    if (c.resumeBeforeTeardown) slot.resume();
    clock.advance(0s);
    EXPECT_EQ(framesFreed, 1) << c.name << ": the frame waited for an awaitable that never comes back";
    if (!c.resumeBeforeTeardown) slot.resume();  // the frame is freed: this must not touch it
    clock.advance(0s);
  }
}

// withTimeout() gave up on an inner task that ignores its cancellation, and the awaiting chain has finished
// since. The inner task still belongs to the owner: when the owner goes, it must not resume into it.
TEST_F(OwnerGone, AnAbandonedInnerTaskStillFollowsTheOwner) {
  ResumePoint slot;
  int framesFreed = 0;
  auto owner = std::make_unique<Owner>();
  auto inner = [](Owner* self, ResumePoint* held, FrameProbe) -> Task<void> {
    co_await HeldElsewhere{held};
    self->resumed.push_back("inner");  // a use-after-free if the owner is gone
  };
  auto outer = [](Task<void> task, bool& timedOut) -> Task<void> {
    try {
      co_await withTimeout(std::move(task), 1s);
    } catch (const TimeoutError&) {
      timedOut = true;
    }
  };
  bool timedOut = false;
  spawn(outer(inner(owner.get(), &slot, FrameProbe(framesFreed)), timedOut), owner->alive, "outer");
  clock.advance(1s);
  ASSERT_TRUE(timedOut);
  EXPECT_EQ(framesFreed, 0) << "the inner task must be left to finish, not destroyed";
  owner.reset();
  slot.resume();
  clock.advance(0s);
  EXPECT_EQ(framesFreed, 1);
}

// A listener of a broadcast starts work with the owner's token; the owner goes while that work waits, and
// a later emission no longer reaches the listener.
TEST_F(OwnerGone, WorkStartedInsideABroadcastListener) {
  struct Listener {
    explicit Listener(Broadcast<int>& events, int& framesFreed) {
      subscription = events.listen([this, &framesFreed](const int& n) {
        spawn(handle(n, FrameProbe(framesFreed)), alive, "listener");
      });
    }
    Task<void> handle(int n, FrameProbe) {
      co_await sleepFor(5s);
      handled.push_back(n);
    }
    std::vector<int> handled;
    Subscription subscription;
    AliveToken alive;
  };
  Broadcast<int> events;
  int framesFreed = 0;
  auto listener = std::make_unique<Listener>(events, framesFreed);
  events.emit(1);
  clock.advance(5s);
  EXPECT_EQ(listener->handled, std::vector<int>{1});
  events.emit(2);
  clock.advance(1s);
  listener.reset();
  clock.advance(10s);
  EXPECT_EQ(framesFreed, 2);
  events.emit(3);
  clock.advance(10s);
  EXPECT_EQ(framesFreed, 2) << "the destroyed listener heard an emission";
  EXPECT_EQ(events.listenerCount(), 0u);
}

// The owner is destroyed by the listener of the same emission that is running the owner's own listener next.
TEST_F(OwnerGone, DestroyedByAnEarlierListenerOfTheSameEmission) {
  struct Target {
    explicit Target(Broadcast<void>& events) {
      subscription = events.listen([this] { ++heard; });
    }
    int heard = 0;
    Subscription subscription;
  };
  Broadcast<void> events;
  std::unique_ptr<Target> target;
  Subscription killer = events.listen([&] { target.reset(); });
  target = std::make_unique<Target>(events);
  events.emit();  // would write into the freed Target under ASan if it were still called
  EXPECT_EQ(target, nullptr);
}

TEST_F(OwnerGone, TheOwnerGoesWhileItsOwnCoroutineRuns) {
  auto owner = std::make_unique<Owner>();
  int framesFreed = 0;
  auto selfDestroying = [](std::unique_ptr<Owner>& holder, FrameProbe) -> Task<void> {
    holder.reset();
    co_await sleepFor(1s);  // must not continue: the owner is gone
    ADD_FAILURE() << "resumed after the owner was destroyed";
  };
  spawn(selfDestroying(owner, FrameProbe(framesFreed)), owner->alive, "self-destroying");
  clock.advance(0s);
  EXPECT_EQ(framesFreed, 1);
  clock.advance(5s);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

// A screen whose coroutine keeps a guard that touches the screen when it goes ("busy" while loading). The
// guard must run while the screen is still whole: before any other member is destroyed, and before its memory
// is freed (ASan reports a heap-use-after-free otherwise).
struct BusyScreen {
  struct Member {
    std::vector<std::string>* journal;
    ~Member() { journal->push_back("member destroyed"); }
  };
  struct BusyGuard {
    BusyScreen* screen;
    explicit BusyGuard(BusyScreen* s) : screen(s) { ++screen->busy; }
    ~BusyGuard() {
      --screen->busy;
      screen->journal->push_back("guard destroyed, busy " + std::to_string(screen->busy));
    }
  };
  explicit BusyScreen(std::vector<std::string>& j) : journal(&j), member{&j} {}
  Task<void> load(Wait wait) {
    BusyGuard guard(this);
    co_await wait();
    journal->push_back("resumed");
  }
  std::vector<std::string>* journal;
  int busy = 0;
  Member member;
  AliveToken alive;  // last, as every owner does it
};

TEST_F(OwnerGone, FrameLocalsAreDestroyedWhileTheOwnerIsStillWhole) {
  ResumePoint held;
  const std::vector<std::pair<const char*, Wait>> cases = {
      {"sleepFor", [] { return sleepFor(10s); }},
      {"withTimeout", [] { return withTimeout(sleepFor(1h), 10s); }},
      {"whenAll",
       [] {
         return
             [](auto t) -> Task<void> { (void)co_await std::move(t); }(whenAll(sleepFor(5s), sleepFor(9s)));
       }},
      {"an awaitable that never comes back", [&held]() -> Task<void> { co_await HeldElsewhere{&held}; }},
  };
  for (const auto& [name, wait] : cases) {
    std::vector<std::string> journal;
    auto screen = std::make_unique<BusyScreen>(journal);
    spawn(screen->load(wait), screen->alive, name);
    clock.advance(1s);
    ASSERT_EQ(screen->busy, 1) << name;
    screen.reset();  // no turn of the main loop in between
    EXPECT_EQ(journal, (std::vector<std::string>{"guard destroyed, busy 0", "member destroyed"})) << name;
    clock.advance(2h);
    held.resume();
    EXPECT_EQ(journal.size(), 2u) << name;
  }
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_TRUE(failures.empty()) << failures.front();
}

// The owner is destroyed by code of its own chain: the chain runs on to its next suspension and is destroyed
// then, before the call that resumed it returns; a child chain started on the way goes with it.
TEST_F(OwnerGone, AChainThatDestroysItsOwnerIsFreedAtItsNextSuspension) {
  for (const bool insideChild : {false, true}) {
    auto owner = std::make_unique<Owner>();
    int framesFreed = 0;
    auto destroyOwner = [](std::unique_ptr<Owner>& holder, FrameProbe) -> Task<void> {
      holder.reset();
      co_await sleepFor(1s);
      ADD_FAILURE() << "resumed after the owner was destroyed";
    };
    auto outer = [](Task<void> inner, bool child, FrameProbe) -> Task<void> {
      if (child) {
        co_await withTimeout(std::move(inner), 10s);
      } else {
        co_await std::move(inner);
      }
      ADD_FAILURE() << "the outer frame resumed after the owner was destroyed";
    };
    Owner* raw = owner.get();
    spawn(outer(destroyOwner(owner, FrameProbe(framesFreed)), insideChild, FrameProbe(framesFreed)),
          raw->alive);
    // spawn() has returned: the chain suspended after the owner went, and both frames are gone now.
    EXPECT_EQ(framesFreed, 2) << (insideChild ? "inside a child" : "in the chain itself");
    clock.advance(1h);
    EXPECT_EQ(clock.pendingTimers(), 0u);
  }
}

TEST_F(OwnerGone, WorkSpawnedAfterTheOwnerEndedNeverStarts) {
  AliveToken alive;
  alive.end();
  bool started = false;
  spawn(
      [](bool& flag) -> Task<void> {
        flag = true;
        co_return;
      }(started),
      alive, "late");
  EXPECT_FALSE(started);
}

TEST_F(OwnerGone, WeakViewGuardsPlainCallbacks) {
  auto owner = std::make_unique<Owner>();
  AliveToken::Weak weak = owner->alive.weak();
  Owner* raw = owner.get();
  std::vector<std::function<void()>> callbacks;
  for (int i = 0; i < 2; ++i) {
    callbacks.push_back([weak, raw] {
      if (!weak) return;
      raw->resumed.push_back("callback");
    });
  }
  callbacks[0]();
  EXPECT_EQ(owner->resumed, std::vector<std::string>{"callback"});
  owner.reset();
  EXPECT_FALSE(weak.alive());
  callbacks[1]();  // would write into freed memory without the check
}

// A load that is no longer the latest drops its result: its ticket says so.
TEST_F(OwnerGone, AStaleLoadIsDroppedByItsTicket) {
  struct Screen {
    Task<void> load(std::string query, Clock::Duration latency) {
      const LatestWins::Ticket ticket = loads.begin();
      co_await sleepFor(latency);
      if (!ticket.current()) co_return;  // a newer load started meanwhile
      shown = query;
    }
    std::string shown;
    LatestWins loads;
    AliveToken alive;
  };
  Screen screen;
  spawn(screen.load("slow first", 3s), screen.alive);
  clock.advance(1s);
  spawn(screen.load("fast second", 1s), screen.alive);
  clock.advance(1s);
  EXPECT_EQ(screen.shown, "fast second");
  clock.advance(5s);
  EXPECT_EQ(screen.shown, "fast second") << "the stale load overwrote the newer one";
}

}  // namespace
}  // namespace velmora::engine
