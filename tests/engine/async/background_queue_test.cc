// The background queue with real threads: jobs run off the main thread one at a time in queue order, their
// outcomes come back on the main thread in the same order, and nothing resumes a chain whose owner went or
// drops a job that was queued. Jobs that must wait for the test block on a ThreadGate, never on time.

#include "engine/async/background_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/spawn.h"
#include "tests/engine/async/fake_time_fixture.h"
#include "tests/support/run_until_done.h"
#include "tests/support/thread_gate.h"

namespace velmora::engine {
namespace {

using asynctest::start;

using Gate = velmora::testing::ThreadGate;

// What the jobs saw, written only by the worker while they run and read by the test after drain().
struct WorkerLog {
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  int overlaps = 0;
  std::atomic<int> inside{0};

  void enter(int n) {
    if (inside.fetch_add(1) != 0) ++overlaps;
    order.push_back(n);
    threads.push_back(std::this_thread::get_id());
    std::this_thread::yield();
    inside.fetch_sub(1);
  }
};

class BackgroundQueueTest : public ::testing::Test {
 protected:
  BackgroundQueueTest() {
    setTaskFailureHandler([this](std::string_view label, std::string_view message) {
      failures.push_back(std::string(label) + ": " + std::string(message));
    });
  }
  ~BackgroundQueueTest() override {
    velmora::testing::drainMainLoop();
    setTaskFailureHandler(nullptr);
  }

  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::string> failures;
};

TEST_F(BackgroundQueueTest, JobsRunOffTheLoopOneAtATimeInOrderAndCompleteOnTheLoopInOrder) {
  BackgroundQueue queue("test-order");
  WorkerLog worker;
  std::vector<int> completed;
  std::vector<std::shared_ptr<asynctest::Ended<int>>> awaited;
  constexpr int kJobs = 60;
  for (int n = 0; n < kJobs; ++n) {
    // Coroutine callers and callback callers share one line.
    if (n % 2 == 0) {
      awaited.push_back(start(queue.run([&worker, n] {
        worker.enter(n);
        return n * 10;
      })));
    } else {
      queue.post([&worker, n] { worker.enter(n); },
                 [&completed, n, this](JobOutcome<void> outcome) {
                   EXPECT_FALSE(outcome.failed());
                   EXPECT_EQ(std::this_thread::get_id(), mainThread);
                   completed.push_back(n);
                 });
    }
  }
  queue.drain();
  std::vector<int> expected;
  for (int n = 0; n < kJobs; ++n) expected.push_back(n);
  EXPECT_EQ(worker.order, expected);
  EXPECT_EQ(worker.overlaps, 0);
  for (const auto& thread : worker.threads) EXPECT_NE(thread, mainThread);

  velmora::testing::runUntilDone(queue.flush());
  std::vector<int> odd;
  for (int n = 1; n < kJobs; n += 2) odd.push_back(n);
  EXPECT_EQ(completed, odd);
  for (int i = 0; i < static_cast<int>(awaited.size()); ++i) {
    ASSERT_EQ(awaited[i]->how(), "value");
    EXPECT_EQ(*awaited[i]->value, i * 20);
  }
}

struct JobFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A failing job hands its very exception to its caller; the jobs queued after it run and report their own.
TEST_F(BackgroundQueueTest, AFailureReachesItsOwnCallerAndTheJobsAfterItStillRun) {
  BackgroundQueue queue("test-failure");
  std::vector<std::shared_ptr<asynctest::Ended<std::string>>> ended;
  for (int n = 0; n < 5; ++n) {
    ended.push_back(start(queue.run([n]() -> std::string {
      if (n == 2) throw JobFailure("job 2 failed");
      return "job " + std::to_string(n);
    })));
  }
  std::exception_ptr posted;
  queue.post([]() -> int { throw JobFailure("posted job failed"); },
             [&posted](JobOutcome<int> outcome) { posted = outcome.error(); });
  queue.post([] { throw JobFailure("fire and forget failed"); });
  velmora::testing::runUntilDone(queue.flush());

  const std::vector<std::string> expected = {"value", "value", "job 2 failed", "value", "value"};
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(ended[n]->how(), expected[n]) << n;
    if (n != 2) {
      EXPECT_EQ(*ended[n]->value, "job " + std::to_string(n));
    }
  }
  try {
    std::rethrow_exception(ended[2]->error);
  } catch (const JobFailure&) {
  } catch (...) {
    ADD_FAILURE() << "the job's own exception type was lost";
  }
  ASSERT_TRUE(posted);
  EXPECT_THROW(std::rethrow_exception(posted), JobFailure);
  EXPECT_EQ(failures, std::vector<std::string>{"test-failure: fire and forget failed"});
}

// The owner of the awaiting chain goes while its job runs: the job runs to its end, observe still takes over
// its result, and the chain is never resumed.
TEST_F(BackgroundQueueTest, AnOwnerThatGoesWhileItsJobRunsIsNeverResumedAndTheJobFinishes) {
  BackgroundQueue queue("test-owner");
  Gate gate;
  bool jobFinished = false;  // the worker writes it; read after drain()
  int observed = 0;
  bool resumed = false;
  int destroyedFrames = 0;
  auto owner = std::make_unique<AliveToken>();
  spawn(
      [](BackgroundQueue& q, Gate& g, bool& finished, int& seen, bool& back,
         asynctest::FrameProbe probe) -> Task<void> {
        Task<int> job = q.run(
            [&g, &finished] {
              g.wait();
              finished = true;
              return 7;
            },
            [&seen](const JobOutcome<int>& outcome) { seen = outcome.value(); });
        (void)co_await std::move(job);
        back = true;
        (void)probe;
      }(queue, gate, jobFinished, observed, resumed, asynctest::FrameProbe(destroyedFrames)),
      *owner);
  gate.awaitReached();
  owner.reset();
  EXPECT_EQ(destroyedFrames, 1) << "the frame goes with its owner";
  gate.open();
  queue.drain();
  EXPECT_TRUE(jobFinished);
  velmora::testing::runUntilDone(queue.flush());
  EXPECT_EQ(observed, 7);
  EXPECT_FALSE(resumed);
}

TEST_F(BackgroundQueueTest, ACancelledWaitEndsAtOnceWhileTheJobStillRuns) {
  BackgroundQueue queue("test-cancel");
  Gate gate;
  bool jobFinished = false;
  AliveToken owner;
  CancelToken stop;
  auto ended = std::make_shared<asynctest::Ended<void>>();
  spawn(
      [](BackgroundQueue& q, Gate& g, bool& finished,
         std::shared_ptr<asynctest::Ended<void>> out) -> Task<void> {
        try {
          Task<void> job = q.run([&g, &finished] {
            g.wait();
            finished = true;
          });
          co_await std::move(job);
        } catch (...) {
          out->error = std::current_exception();
        }
        out->done = true;
      }(queue, gate, jobFinished, ended),
      owner, "cancelled", stop);
  gate.awaitReached();
  stop.cancel();
  ASSERT_TRUE(velmora::testing::runMainLoopUntil([&] { return ended->done; }));
  EXPECT_EQ(ended->how(), "CancelledError");
  gate.open();
  queue.drain();
  EXPECT_TRUE(jobFinished);
}

// Destroying the queue waits for every queued job (no write is lost at exit) and delivers none of their
// completions; a caller still waiting ends with CancelledError from the main loop.
TEST_F(BackgroundQueueTest, DestroyingTheQueueRunsEveryQueuedJobAndDropsTheirCompletions) {
  auto queue = std::make_unique<BackgroundQueue>("test-exit");
  Gate gate;
  int ran = 0;  // written by the worker, read after the queue is gone
  int callbacks = 0;
  int observed = 0;
  queue->post([&gate, &ran] {
    gate.wait();
    ++ran;
  });
  for (int n = 0; n < 20; ++n) {
    queue->post([&ran] { ++ran; }, [&callbacks](JobOutcome<void>) { ++callbacks; });
  }
  auto waiting = start(queue->run([&ran] { ++ran; }, [&observed](const JobOutcome<void>&) { ++observed; }));
  gate.awaitReached();
  std::thread opener([&gate] { gate.open(); });
  queue.reset();
  opener.join();
  EXPECT_EQ(ran, 22);
  EXPECT_EQ(waiting->how(), "running") << "never resumed inside the destructor";
  ASSERT_TRUE(velmora::testing::runMainLoopUntil([&] { return waiting->done; }));
  EXPECT_EQ(waiting->how(), "CancelledError");
  velmora::testing::drainMainLoop();
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(observed, 0);
}

TEST_F(BackgroundQueueTest, AJobIsQueuedWhenItsTaskStartsAndNotAfterTheQueueWent) {
  int ran = 0;
  auto queue = std::make_unique<BackgroundQueue>("test-lazy");
  {
    Task<void> never = queue->run([&ran] { ++ran; });
  }
  Task<void> late = queue->run([&ran] { ++ran; });
  velmora::testing::runUntilDone(queue->flush());
  queue.reset();
  EXPECT_EQ(ran, 0);
  auto ended = start(std::move(late));
  velmora::testing::drainMainLoop();
  EXPECT_EQ(ended->how(), "CancelledError");
  EXPECT_EQ(ran, 0);
}

// A completion that destroys the queue: the completions after it are dropped, and nothing touches the queue.
TEST_F(BackgroundQueueTest, ACompletionMayDestroyTheQueue) {
  auto queue = std::make_unique<BackgroundQueue>("test-reentry");
  int later = 0;
  queue->post([] {}, [&queue](JobOutcome<void>) { queue.reset(); });
  for (int n = 0; n < 3; ++n) queue->post([] {}, [&later](JobOutcome<void>) { ++later; });
  queue->drain();
  ASSERT_TRUE(velmora::testing::runMainLoopUntil([&] { return queue == nullptr; }));
  velmora::testing::drainMainLoop();
  EXPECT_EQ(later, 0);
}

// Each job queued from the completion of the one before, as awaited commits come one after another (the
// worker waits awake for the next a moment before it sleeps): every one runs, off the loop and in order,
// whether it comes while the worker is still awake or after it slept; and a queue whose worker waits for the
// next job goes at once and runs nothing more.
TEST_F(BackgroundQueueTest, AJobQueuedFromTheLastOnesCompletionRunsWhetherTheWorkerIsAwakeOrAsleep) {
  BackgroundQueue queue("test-chained");
  WorkerLog worker;
  std::vector<int> completed;
  constexpr int kJobs = 40;
  std::function<void(int)> next = [&](int n) {
    queue.post([&worker, n] { worker.enter(n); },
               [&, n](JobOutcome<void> outcome) {
                 EXPECT_FALSE(outcome.failed());
                 completed.push_back(n);
                 if (n + 1 == kJobs) return;
                 // Now and then later than the worker stays awake: it is asleep by then.
                 if (n % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 next(n + 1);
               });
  };
  next(0);
  ASSERT_TRUE(
      velmora::testing::runMainLoopUntil([&] { return static_cast<int>(completed.size()) == kJobs; }));
  std::vector<int> expected;
  for (int n = 0; n < kJobs; ++n) expected.push_back(n);
  EXPECT_EQ(completed, expected);
  queue.drain();
  EXPECT_EQ(worker.order, expected);
  EXPECT_EQ(worker.overlaps, 0);
  for (const auto& thread : worker.threads) EXPECT_NE(thread, mainThread);

  // Queues made and dropped while their workers wait for the next job.
  for (int i = 0; i < 20; ++i) {
    int ran = 0;
    {
      BackgroundQueue shortLived("test-awake");
      shortLived.post([&ran] { ++ran; });
      shortLived.drain();
    }
    EXPECT_EQ(ran, 1);
  }
}

}  // namespace
}  // namespace velmora::engine
