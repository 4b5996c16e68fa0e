// Retry with backoff, and whenAny(): the first task to finish decides and the others are stopped.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/async/retry.h"
#include "engine/async/sleep_for.h"
#include "engine/async/when_any.h"
#include "tests/engine/async/fake_time_fixture.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using asynctest::FakeTime;
using asynctest::start;

TEST(Backoff, GrowsExponentiallyIsCappedAndSpreadByTheJitter) {
  RetryPolicy policy{.initialDelay = 1s, .multiplier = 2.0, .maxDelay = 10s, .jitter = 0.5};
  struct Case {
    int attempt;
    double unit;
    Clock::Duration wait;
  };
  // The expected waits fit initialDelay * multiplier^(attempt - 1), held at maxDelay and spread by
  // a factor of 1 + jitter * (2 * unit - 1). Attempt 3 has a base of 4s, so unit 0.0 gives 2s,
  // 0.75 gives 5s and 1.0 gives 6s. Attempt -3 counts as the first, unit -7.0 as 0.0 and unit 42.0
  // as 1.0, while attempt 100000 must still land on the cap.
  const Case cases[] = {
      {1, 0.5, 1s},  {2, 0.5, 2s}, {3, 0.5, 4s},       {4, 0.5, 8s},  {5, 0.5, 10s}, {3, 0.0, 2s},
      {3, 0.75, 5s}, {3, 1.0, 6s}, {100000, 0.5, 10s}, {-3, 0.5, 1s}, {2, -7.0, 1s}, {2, 42.0, 3s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(backoffDelay(policy, c.attempt, c.unit), c.wait)
        << "attempt " << c.attempt << ", unit " << c.unit;
  }
  RetryPolicy odd{.initialDelay = -5s, .multiplier = 0.1, .maxDelay = 1s, .jitter = 7.0};
  EXPECT_EQ(backoffDelay(odd, 3, 0.0), 0s) << "nonsense settings still give a wait that is not negative";
}

class Retrying : public FakeTime {
 protected:
  // Fails `failures` times with `what`, then answers with the number of the attempt.
  Task<int> flaky(int& attempts, int failures, std::string what = "unavailable") {
    // The number is kept in the coroutine frame, so the check after the sleep and the result
    // belong to this attempt. The counter itself is a reference and must outlive the task.
    const int attempt = ++attempts;
    co_await sleepFor(10ms);
    if (attempt <= failures) throw std::runtime_error(what);
    co_return attempt;
  }
  // Without jitter the waits are exactly 1s, 2s and 4s, which lets the tests place the clock at a
  // known point between two attempts.
  RetryPolicy policy{.maxAttempts = 4, .initialDelay = 1s, .jitter = 0.0};
};

TEST_F(Retrying, TriesAgainAfterTheBackoffAndGivesTheLastFailureWhenAttemptsRunOut) {
  struct Case {
    const char* name;
    int failures;
    const char* ended;
    int attempts;
  };
  const Case cases[] = {
      {"succeeds at once", 0, "value", 1},
      {"succeeds at the third attempt", 2, "value", 3},
      {"fails every time", 10, "unavailable", 4},
  };
  for (const Case& c : cases) {
    int attempts = 0;
    std::vector<Clock::Duration> waits;
    // The hook refers to the `waits` of this iteration, so the retry has to end before the
    // iteration does; the hour advanced below sees to that.
    policy.onRetry = [&](int, const std::exception_ptr&, Clock::Duration wait) { waits.push_back(wait); };
    auto ended = start(retry([&] { return flaky(attempts, c.failures); }, policy));
    // The first attempt fails at 10ms and its backoff ends at 1010ms, the very moment the second
    // attempt starts and counts itself.
    clock.advance(1010ms);
    EXPECT_EQ(attempts, std::min(c.attempts, 2)) << c.name << ": the second attempt waits one second";
    clock.advance(1h);
    EXPECT_EQ(ended->how(), c.ended) << c.name;
    EXPECT_EQ(attempts, c.attempts) << c.name;
    // Four attempts have three waits between them: no backoff follows the last failure.
    if (c.failures >= 3) {
      EXPECT_EQ(waits, (std::vector<Clock::Duration>{1s, 2s, 4s})) << c.name;
    }
  }
}

TEST_F(Retrying, StopsAtAFailureThatIsNotRetriedAndAtCancellation) {
  int attempts = 0;
  // Returning false makes a failure final, and it reaches the awaiting side unchanged. The
  // predicate stays set on the fixture's policy for the cancellation case below, where
  // "unavailable" passes it.
  policy.retryIf = [](const std::exception_ptr& failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::runtime_error& error) {
      return std::string(error.what()) != "forbidden";
    }
  };
  auto refused = start(retry([&] { return flaky(attempts, 10, "forbidden"); }, policy));
  clock.advance(1h);
  EXPECT_EQ(refused->how(), "forbidden");
  EXPECT_EQ(attempts, 1);

  attempts = 0;
  CancelToken stop;
  // The second attempt would start at 1010ms. The cancel at 500ms ends the backoff itself, so the
  // count is still 1 an hour later.
  auto cancelled = start(retry([&] { return flaky(attempts, 10); }, policy, stop));
  clock.advance(500ms);  // waiting before the second attempt
  stop.cancel();
  clock.advance(1h);
  EXPECT_EQ(cancelled->how(), "CancelledError");
  EXPECT_EQ(attempts, 1);

  attempts = 0;
  // Zero attempts means no limit. Fifty failures take 50 waits of at most 2s and 51 runs of 10ms,
  // less than 101s together, so ten minutes are enough to reach the success at attempt 51.
  RetryPolicy forever{.maxAttempts = 0, .initialDelay = 1s, .maxDelay = 2s, .jitter = 0.0};
  auto endless = start(retry([&] { return flaky(attempts, 50); }, forever));
  clock.advance(10min);
  EXPECT_EQ(endless->how(), "value");
  EXPECT_EQ(attempts, 51);
}

// The operation is often a lambda that owns what its attempts need (a copied text, a shared object) and is
// itself a coroutine; retry() keeps it alive and calls it again for every attempt.
TEST_F(Retrying, AnOperationThatOwnsItsCapturesRunsEveryAttempt) {
  int attempts = 0;
  auto counter = std::make_shared<int>(0);
  const std::string path = std::string(64, 'p') + "/attempts";  // longer than any small-string buffer
  auto owning = start(retry(
      [path, counter, &attempts]() -> Task<std::string> {
        // The shared counter shows that the attempts work on the same captured object: two
        // failures and a success leave it at 3, hence the "#3" below.
        ++*counter;
        ++attempts;
        co_await sleepFor(10ms);
        if (attempts < 3) throw std::runtime_error("unavailable");
        co_return path + "#" + std::to_string(*counter);
      },
      policy));
  clock.advance(1h);
  ASSERT_EQ(owning->how(), "value");
  EXPECT_EQ(*owning->value, path + "#3");
  EXPECT_EQ(counter.use_count(), 1) << "the operation and its captures are gone once retry() ends";

  // A plain lambda with captures that hands each attempt to a coroutine function.
  attempts = 0;
  // This lambda is no coroutine: each call copies `what` into the frame of flaky(), so a running
  // attempt does not read the lambda's own string.
  auto handing = start(retry(
      [this, &attempts, what = std::string("unavailable")] { return flaky(attempts, 1, what); }, policy));
  clock.advance(1h);
  EXPECT_EQ(handing->how(), "value");
  EXPECT_EQ(attempts, 2);
}

// Awaited from another coroutine, the retried task is made first: GCC 12 destroys a lambda temporary twice
// when it is an argument inside the co_await expression itself (a double free), whatever the awaited
// function.
TEST_F(Retrying, AnOwningOperationAwaitedFromACoroutine) {
  int attempts = 0;
  // The outer coroutine captures nothing. Its policy is a parameter and is kept in the frame,
  // while `count` refers to the test's counter, which must stay alive until the task ends.
  auto outer = [](RetryPolicy retried, int& count) -> Task<std::string> {
    const std::string path = std::string(64, 'q');
    Task<std::string> attempt = retry(
        [path, &count]() -> Task<std::string> {
          ++count;
          co_await sleepFor(10ms);
          if (count < 2) throw std::runtime_error("unavailable");
          co_return path;
        },
        std::move(retried));
    co_return co_await std::move(attempt);
  };
  auto ended = start(outer(policy, attempts));
  clock.advance(1h);
  ASSERT_EQ(ended->how(), "value");
  EXPECT_EQ(*ended->value, std::string(64, 'q'));
  EXPECT_EQ(attempts, 2);
}

using Log = asynctest::WorkLog;
using asynctest::timedWork;

class Racing : public FakeTime {
 protected:
  std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(Racing, TheFirstToFinishWinsWithItsValueOrItsFailureAndTheOthersAreCancelled) {
  auto winner = start(whenAny(timedWork(log, "a", 3s, 1), timedWork(log, "b", 1s, 2), sleepFor(2s)));
  clock.advance(1s);
  ASSERT_EQ(winner->how(), "value");
  EXPECT_EQ(winner->value->index(), 1u);
  // Both timed tasks yield an int, so the winner is known by its position; std::get<int> would not
  // compile with two int alternatives.
  EXPECT_EQ(std::get<1>(*winner->value), 2);
  // No time passes here, so the line about "a" comes from its cancellation and not from its own
  // end at 3s.
  clock.advance(0s);
  EXPECT_EQ(log->lines, (std::vector<std::string>{"b done", "a cancelled"}));

  log->lines.clear();
  // A failure decides the race just as a value does. The log says "c done" although c throws, and
  // d, due at 2s, is logged as cancelled even though the clock runs on to 5s.
  auto failed = start(whenAny(timedWork(log, "c", 1s, 1, true), timedWork(log, "d", 2s, 2)));
  clock.advance(5s);
  EXPECT_EQ(failed->how(), "c failed");
  EXPECT_EQ(log->lines, (std::vector<std::string>{"c done", "d cancelled"}));
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(Racing, TheVectorFormNamesTheWinnerAndStartsNothingAfterAnInstantOne) {
  std::vector<Task<int>> mirrors;
  mirrors.push_back(timedWork(log, "slow", 2s, 1));
  mirrors.push_back([]() -> Task<int> { co_return 7; }());
  // Tasks are started in order, and the one before this finishes without suspending. This one
  // therefore leaves no line in the log at all, neither done nor cancelled, while "slow", already
  // started, is cancelled.
  mirrors.push_back(timedWork(log, "never started", 1s, 3));
  auto winner = start(whenAny(std::move(mirrors)));
  clock.advance(0s);
  ASSERT_EQ(winner->how(), "value");
  EXPECT_EQ(winner->value->first, 1u);
  EXPECT_EQ(winner->value->second, 7);
  clock.advance(5s);
  EXPECT_EQ(log->lines, (std::vector<std::string>{"slow cancelled"}));

  // With no tasks there can be no winner. The error arrives through the returned task, not as an
  // exception from the call to whenAny().
  auto none = start(whenAny(std::vector<Task<int>>{}));
  clock.advance(0s);
  EXPECT_EQ(none->how(), "whenAny() needs at least one task");
}

}  // namespace
}  // namespace velmora::engine
