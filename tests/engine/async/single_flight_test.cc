/*
 * Checks three ways of running work that does not belong to its caller alone: SingleFlight shares
 * one running operation among callers, Debouncer delays an action until calls stop, and runOwned
 * ties work to an owner's token. The tests start tasks on a fake clock, advance it to a chosen
 * moment, end one side or let it run, and then read how each task ended. Counters and frame probes
 * show how often work started and whether its coroutine frame was destroyed. Time moves only
 * through the clock, so the order of advances and resets is part of each test.
 */
#include "engine/async/single_flight.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/debouncer.h"
#include "engine/async/run_owned.h"
#include "engine/async/sleep_for.h"
#include "engine/async/with_timeout.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::Ended;
using asynctest::FakeTime;
using asynctest::start;

class SharedOperations : public FakeTime {
 protected:
  int operationsStarted = 0;
  bool failNext = false;

  // `failNext` is read after the sleep, so it must keep its value until the operation ends, not
  // just until it starts.
  Task<std::string> refresh(int run) {
    co_await sleepFor(1s);
    if (failNext) throw std::runtime_error("refresh failed");
    co_return "token-" + std::to_string(run);
  }
  SingleFlight<std::string>::Operation operation() {
    // The count rises when the flight calls the operation, not when a caller builds one. Callers
    // that join a running flight leave it alone, and the number in the token tells which run
    // produced it.
    return [this] { return refresh(++operationsStarted); };
  }
};

TEST_F(SharedOperations, TenCallersShareOneOperationItsResultOrItsFailure) {
  struct Case {
    const char* name;
    bool fails;
    const char* expected;
  };
  const Case cases[] = {{"success", false, "value"}, {"failure", true, "refresh failed"}};
  for (const auto& c : cases) {
    SingleFlight<std::string> flight;
    operationsStarted = 0;
    failNext = c.fails;
    std::vector<std::shared_ptr<Ended<std::string>>> callers;
    for (int i = 0; i < 10; ++i) {
      callers.push_back(start(flight.run(operation())));
      // Ten steps of 50ms bring the clock to 500ms, halfway through the 1s operation, so the last
      // caller still joins the first one's run.
      clock.advance(50ms);  // they arrive one after another while it runs
    }
    EXPECT_TRUE(flight.inFlight()) << c.name;
    clock.advance(1s);
    EXPECT_EQ(operationsStarted, 1) << c.name;
    for (const auto& caller : callers) {
      EXPECT_EQ(caller->how(), c.expected) << c.name;
      if (!c.fails) {
        EXPECT_EQ(*caller->value, "token-1") << c.name;
      }
    }
    EXPECT_FALSE(flight.inFlight()) << c.name;
  }
}

TEST_F(SharedOperations, ACallAfterTheEndStartsANewOperation) {
  SingleFlight<std::string> flight;
  auto first = start(flight.run(operation()));
  clock.advance(1s);
  // The first operation has ended, so its result is not handed out again: this call starts run 2
  // and gets "token-2".
  auto second = start(flight.run(operation()));
  clock.advance(1s);
  EXPECT_EQ(operationsStarted, 2);
  EXPECT_EQ(*first->value, "token-1");
  EXPECT_EQ(*second->value, "token-2");
}

TEST_F(SharedOperations, ACancelledCallerLeavesWithoutStoppingTheOthers) {
  SingleFlight<std::string> flight;
  // The caller that times out is the one that started the operation. It still finishes at 1s
  // (200ms + 800ms) for the second caller, without a restart.
  auto impatient = start(withTimeout(flight.run(operation()), 200ms));
  auto patient = start(flight.run(operation()));
  clock.advance(200ms);
  EXPECT_EQ(impatient->how(), "TimeoutError");
  clock.advance(800ms);
  EXPECT_EQ(patient->how(), "value");
  EXPECT_EQ(operationsStarted, 1);
}

TEST_F(SharedOperations, DestroyingItFailsTheWaitersAndEndsTheOperation) {
  auto flight = std::make_unique<SingleFlight<void>>();
  int framesFreed = 0;
  auto op = [&framesFreed]() -> Task<void> {
    // The probe is a parameter and so lives in the coroutine frame; `framesFreed` reaching 1 shows
    // that the frame was destroyed, although its sleep of an hour never ended.
    return [](asynctest::FrameProbe) -> Task<void> {
      co_await sleepFor(1h);
    }(asynctest::FrameProbe(framesFreed));
  };
  auto waiter = start(flight->run(op));
  flight.reset();
  clock.advance(0s);
  EXPECT_EQ(waiter->how(), "CancelledError");
  EXPECT_EQ(framesFreed, 1);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(SharedOperations, AFactoryThatThrowsLeavesNoFlightBehind) {
  SingleFlight<int> flight;
  // This lambda has no co_return, so it throws while being called. The exception leaves run()
  // directly, before anything is awaited, and the flight must be idle again for the next call.
  EXPECT_THROW((void)flight.run([]() -> Task<int> { throw std::runtime_error("no task"); }),
               std::runtime_error);
  EXPECT_FALSE(flight.inFlight());
  auto later = start(flight.run([]() -> Task<int> { co_return 3; }));
  EXPECT_EQ(later->how(), "value");
}

// An operation written as a coroutine lambda keeps its captures in the lambda object, not in the coroutine
// frame: the flight must keep that object alive until the operation ends, long after run() returned.
TEST_F(SharedOperations, ACoroutineLambdaOperationKeepsItsCapturesUntilItEnds) {
  SingleFlight<std::string> flight;
  const std::string prefix = "token-for-a-user-with-a-long-name";
  auto waiter = start(flight.run([prefix]() -> Task<std::string> {
    co_await sleepFor(1s);
    co_return prefix + "-refreshed";
  }));
  clock.advance(1s);
  ASSERT_EQ(waiter->how(), "value");
  EXPECT_EQ(*waiter->value, prefix + "-refreshed");
}

class Debouncing : public FakeTime {};

TEST_F(Debouncing, EachCallRestartsTheQuietPeriodAndTheLatestActionWins) {
  Debouncer debouncer(300ms);
  std::vector<std::string> ran;
  for (const char* query : {"v", "ve", "vel"}) {
    // The calls come at 0, 200 and 400ms, each within 300ms of the one before. Only the last is
    // left to run, at 700ms, which is why nothing has run when the loop ends at 600ms.
    debouncer.call([&ran, query] { ran.push_back(query); });
    clock.advance(200ms);
  }
  EXPECT_TRUE(ran.empty());
  clock.advance(100ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"vel"}));
  EXPECT_FALSE(debouncer.pending());
}

TEST_F(Debouncing, FlushRunsNowAndCancelDrops) {
  struct Case {
    const char* name;
    void (*act)(Debouncer&);
    int runsAtOnce;
    int runsLater;
  };
  // `runsLater` is a total, not an addition: after a flush it stays at 1 because the timer must
  // not run the action a second time. The "nothing" case shows the normal delayed run for
  // comparison.
  const Case cases[] = {
      {"flush", [](Debouncer& d) { d.flush(); }, 1, 1},
      {"cancel", [](Debouncer& d) { d.cancel(); }, 0, 0},
      {"nothing", [](Debouncer&) {}, 0, 1},
  };
  for (const auto& c : cases) {
    Debouncer debouncer(1s);
    int runs = 0;
    debouncer.call([&runs] { ++runs; });
    c.act(debouncer);
    EXPECT_EQ(runs, c.runsAtOnce) << c.name;
    clock.advance(5s);
    EXPECT_EQ(runs, c.runsLater) << c.name;
    debouncer.flush();  // nothing pending any more: does nothing
    EXPECT_EQ(runs, c.runsLater) << c.name;
  }
}

TEST_F(Debouncing, TaskActionsRunAndDieWithTheDebouncer) {
  int framesFreed = 0;
  int finished = 0;
  auto debouncer = std::make_unique<Debouncer>(100ms);
  debouncer->call([&]() -> Task<void> {
    return [](asynctest::FrameProbe, int& done) -> Task<void> {
      co_await sleepFor(1s);
      ++done;
    }(asynctest::FrameProbe(framesFreed), finished);
  });
  // The quiet period ends here and the task begins its 1s sleep. Destroying the debouncer now must
  // destroy the task too, so `finished` stays 0 even after the clock passes 1100ms.
  clock.advance(100ms);
  EXPECT_EQ(framesFreed, 0) << "the task should be running";
  debouncer.reset();
  clock.advance(5s);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(framesFreed, 1);
}

// As with SingleFlight: the captures of a coroutine lambda action live in the lambda object, which must
// outlive the task the debouncer spawned from it.
TEST_F(Debouncing, ACoroutineLambdaActionKeepsItsCapturesWhileItRuns) {
  Debouncer debouncer(100ms);
  std::vector<std::string> searched;
  // The clock does not move between the two calls, so the second replaces the first and only its
  // text is searched.
  for (const char* query : {"velm", "velmora desktop client"}) {
    debouncer.call([&searched, text = std::string(query)]() -> Task<void> {
      co_await sleepFor(1s);
      searched.push_back(text);
    });
  }
  clock.advance(100ms);
  clock.advance(1s);
  EXPECT_EQ(searched, (std::vector<std::string>{"velmora desktop client"}));
}

// runOwned: work that a short-lived asker hands to a longer-lived owner. Each case ends one side while the
// work runs and looks at how the work and the asker ended.
TEST_F(SharedOperations, OwnedWorkOutlivesItsAskerAndEndsWithItsOwner) {
  struct Case {
    const char* name;
    bool askerGoes;
    bool ownerGoes;
    bool fails;
    const char* work;   // how the work ended
    const char* asker;  // how the asker's wait ended
  };
  const Case cases[] = {
      {"both stay", false, false, false, "value", "value"},
      {"both stay, the work fails", false, false, true, "refresh failed", "refresh failed"},
      {"the asker goes", true, false, false, "value", "running"},
      {"the owner goes", false, true, false, "running", "CancelledError"},
  };
  for (const auto& c : cases) {
    failNext = c.fails;
    auto owner = std::make_unique<AliveToken>();
    auto asker = std::make_unique<AliveToken>();
    auto work = std::make_shared<Ended<std::string>>();
    // The work's end is recorded by hand because the work belongs to the owner and not to the
    // waiting task. The exception is thrown on so that the asker sees it too. If the frame is
    // destroyed while suspended, neither branch runs and `done` stays false, which reads as
    // "running".
    auto body = [](Task<std::string> inner, std::shared_ptr<Ended<std::string>> out) -> Task<std::string> {
      try {
        out->value.emplace(co_await std::move(inner));
      } catch (...) {
        out->error = std::current_exception();
        out->done = true;
        throw;
      }
      out->done = true;
      co_return *out->value;
    };
    // The asker's token governs only the wait, and the owner's token governs the work. Dropping
    // the asker at 500ms lets the work reach its value at 1s, while dropping the owner ends the
    // work and gives the asker a CancelledError.
    auto waited = start(runOwned(*owner, body(refresh(1), work), "test work"), asker.get());
    clock.advance(500ms);
    if (c.askerGoes) asker.reset();
    if (c.ownerGoes) owner.reset();
    clock.advance(1s);
    velmora::testing::drainMainLoop();
    EXPECT_EQ(work->how(), c.work) << c.name;
    EXPECT_EQ(waited->how(), c.asker) << c.name;  // a gone asker's wait never ends: it was torn down
  }
}

}  // namespace
}  // namespace velmora::engine
