// Asynchronous providers: stale results, reloading with previous data, awaiting results, and disposal while a
// body is pending.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/alive_token.h"
#include "engine/async/cancel_token.h"
#include "engine/async/errors.h"
#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/state/providers.h"
#include "tests/engine/state/gate.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;

// Shared by the tests that use the provider below: each run of its body waits at the next gate, so
// gate 0 belongs to the first computation and gate 1 to the one after it. Opening or failing a
// gate by index ends that computation, which lets a test finish computations out of order.
testing::Gates<std::string> profileGates;
int profileBodiesDestroyed = 0;
int profileDisposals = 0;

// Counts frames of the body that were destroyed, to see that a torn-down body is freed.
struct FrameGuard {
  ~FrameGuard() { ++profileBodiesDestroyed; }
};

// The guard and the disposal action are both set up before the body suspends, so a body torn down
// while still waiting is counted by both: the guard when its frame goes, the action when the
// computation is disposed.
inline const FutureProvider<std::string> profileProvider{"profileProvider",
                                                         [](Ref& ref) -> Task<std::string> {
                                                           FrameGuard guard;
                                                           ref.onDispose([] { ++profileDisposals; });
                                                           co_return co_await profileGates.wait();
                                                         }};

class FutureProviders : public ::testing::Test {
 protected:
  // These counters and gates are globals and would otherwise carry over between tests. The
  // subscription gates and page counts further down are not covered here; the tests that use them
  // reset them on their own.
  void SetUp() override {
    profileGates = {};
    profileBodiesDestroyed = 0;
    profileDisposals = 0;
  }

  // Every value the listener heard, as text: "loading", "data:x", "loading:x" (reloading with x), "error:m".
  static std::string describe(const AsyncValue<std::string>& value) {
    std::string text;
    // The parts add up, because a reload or a failure can hold earlier data: loading with "Ada"
    // kept gives "loading:Ada", a failure with it kept gives "error:offline:Ada", and plain data
    // gives "data:Ada".
    if (value.isLoading()) text = "loading";
    if (value.hasError()) text += (text.empty() ? "" : "+") + std::string("error:") + value.errorMessage();
    if (const std::string* data = value.valueOrNull()) text += (text.empty() ? "data:" : ":") + *data;
    return text;
  }
};

TEST_F(FutureProviders, AResultOfAnInvalidatedComputationNeverLands) {
  struct Case {
    const char* what;
    bool staleFirst;
  };
  const Case cases[] = {{"the stale result arrives first", true}, {"the stale result arrives last", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // GoogleTest calls this once per test, not once per case, so each further case resets by hand;
    // otherwise its first gate would not have index 0.
    SetUp();
    ProviderContainer container;
    std::vector<std::string> heard;
    // Listening starts the first computation, which takes gate 0. Without the extra true argument
    // used in the next test, the initial "loading" is not reported, so it is missing from the
    // expected list.
    Subscription subscription = container.listen(
        profileProvider,
        [&](const auto&, const AsyncValue<std::string>& next) { heard.push_back(describe(next)); });
    container.invalidate(profileProvider);
    drainMainLoop();  // the listened provider computes again in the next turn
    // Stops here if there was no second computation, since the steps below open gate 1.
    ASSERT_EQ(profileGates.count(), 2u);
    EXPECT_EQ(profileDisposals, 1) << "the old computation's disposal actions run when it is invalidated";
    if (c.staleFirst) {
      profileGates.open(0, "stale");
      profileGates.open(1, "fresh");
    } else {
      profileGates.open(1, "fresh");
      profileGates.open(0, "stale");
    }
    drainMainLoop();
    EXPECT_EQ(describe(container.read(profileProvider)), "data:fresh");
    // One entry proves two things: the stale result was not reported in passing, and restarting a
    // computation that had no data yet told the listener nothing new.
    EXPECT_EQ(heard, std::vector<std::string>{"data:fresh"});
  }
}

TEST_F(FutureProviders, AReloadKeepsThePreviousDataAndAFailureKeepsItToo) {
  ProviderContainer container;
  std::vector<std::string> heard;
  Subscription subscription = container.listen(
      profileProvider,
      [&](const auto&, const AsyncValue<std::string>& next) { heard.push_back(describe(next)); }, true);
  profileGates.open(0, "Ada");
  drainMainLoop();
  // Data has landed by now, so this restart has something to keep, unlike an invalidation during
  // the first load. The new computation waits at gate 1.
  container.invalidate(profileProvider);
  drainMainLoop();
  const AsyncValue<std::string> reloading = container.read(profileProvider);
  EXPECT_TRUE(reloading.isLoading());
  EXPECT_TRUE(reloading.hasValue());
  EXPECT_EQ(reloading.value(), "Ada");
  profileGates.fail(1, "offline");
  drainMainLoop();
  EXPECT_EQ(heard, (std::vector<std::string>{"loading", "data:Ada", "loading:Ada", "error:offline:Ada"}));
  // The kept data and the error are read side by side; the data is never hidden behind the error.
  const AsyncValue<std::string> failed = container.read(profileProvider);
  // An assertion that ends the test, because the next line dereferences the pointer.
  ASSERT_NE(failed.valueOrNull(), nullptr);
  EXPECT_EQ(*failed.valueOrNull(), "Ada");
  EXPECT_EQ(failed.value(), "Ada");
  EXPECT_EQ(failed.errorMessage(), "offline");
  // Without earlier data the error is what value() gives.
  EXPECT_THROW((void)AsyncValue<std::string>::error(failed.error()).value(), std::runtime_error);
}

TEST_F(FutureProviders, FutureAwaitsTheCurrentComputationAfterAnInvalidation) {
  ProviderContainer container;
  std::optional<std::string> got;
  (void)container.read(profileProvider);
  // Nothing listens here, so no turn of the loop is needed: asking for the future below starts the
  // second computation, and the gate count is already 2 when spawn returns.
  container.invalidate(profileProvider);
  // The container and the result are passed as parameters rather than captured. The lambda object
  // dies at the end of this statement, while parameters live in the coroutine's frame; both
  // referenced objects must still outlive the coroutine.
  spawn([](ProviderContainer& c, std::optional<std::string>& out) -> Task<void> {
    out = co_await c.future(profileProvider);
  }(container, got));
  ASSERT_EQ(profileGates.count(), 2u);
  profileGates.open(0, "before the invalidation");
  drainMainLoop();
  // The first computation has ended, but the waiter is tied to the second one and must still be
  // suspended.
  EXPECT_FALSE(got.has_value());
  profileGates.open(1, "after it");
  drainMainLoop();
  EXPECT_EQ(got, "after it");
}

TEST_F(FutureProviders, DisposingTheContainerTearsPendingBodiesDownAndFailsWaiters) {
  // Held by pointer so the test can destroy it while the body, the waiter and the subscription
  // still exist.
  auto container = std::make_unique<ProviderContainer>();
  Subscription subscription = container->listen(profileProvider, [](const auto&, const auto&) {});
  std::string waiterOutcome;
  spawn([](ProviderContainer& c, std::string& out) -> Task<void> {
    try {
      out = co_await c.future(profileProvider);
    } catch (const CancelledError& error) {
      out = error.what();
    }
  }(*container, waiterOutcome));
  ASSERT_TRUE(profileGates.waiting(0));
  container.reset();
  // Checked before the loop is drained: disposal actions run during the container's destruction,
  // while the freeing of the frame is checked only after a drain.
  EXPECT_EQ(profileDisposals, 1);
  drainMainLoop();
  EXPECT_EQ(profileBodiesDestroyed, 1) << "the pending body's frame is freed";
  EXPECT_FALSE(profileGates.waiting(0));
  EXPECT_EQ(waiterOutcome, "provider 'profileProvider' was disposed");
  profileGates.open(0, "too late");  // resumes nothing
  drainMainLoop();
  subscription.reset();  // outlived its container: does nothing
}

TEST_F(FutureProviders, AWaiterWhoseChainIsCancelledStopsWaiting) {
  ProviderContainer container;
  CancelToken stop;
  AliveToken screen;
  std::string outcome = "waiting";
  spawn(
      [](ProviderContainer& c, std::string& out) -> Task<void> {
        try {
          out = co_await c.future(profileProvider);
        } catch (const CancelledError&) {
          out = "cancelled";
        }
      }(container, outcome),
      screen, "waiter", stop);
  ASSERT_TRUE(profileGates.waiting(0));
  // Cancels the waiter's chain, not the provider. The computation stays at gate 0, and its result
  // still lands at the end of the test as "data:late", while the waiter's outcome stays unchanged.
  stop.cancel();
  drainMainLoop();
  EXPECT_EQ(outcome, "cancelled") << "the wait outlived its chain's cancellation";
  profileGates.open(0, "late");
  drainMainLoop();
  EXPECT_EQ(outcome, "cancelled");
  EXPECT_EQ(describe(container.read(profileProvider)), "data:late");
}

// The wallet re-fetches when the subscriptions start a new computation, not when their result lands.
testing::Gates<int> subscriptionGates;
int walletComputations = 0;
inline const FutureProvider<int> subscriptionsProvider{
    "subscriptionsProvider", [](Ref&) -> Task<int> { co_return co_await subscriptionGates.wait(); }};
// The watched future is dropped without being awaited, so the wallet returns 7 even while the
// subscriptions are pending. The call is there for the dependency it registers.
inline const FutureProvider<int> walletProvider{"walletProvider", [](Ref& ref) -> Task<int> {
                                                  ++walletComputations;
                                                  (void)ref.watchFuture(subscriptionsProvider);
                                                  co_return 7;
                                                }};

TEST_F(FutureProviders, WatchingAFutureFollowsItsComputationsNotItsResults) {
  ProviderContainer container;
  subscriptionGates = {};
  walletComputations = 0;
  Subscription subscription = container.listen(walletProvider, [](const auto&, const auto&) {});
  // The first result lands and the count stays at 1; the invalidation below raises it to 2, and
  // the second result leaves it at 2.
  subscriptionGates.open(0, 1);
  drainMainLoop();
  EXPECT_EQ(walletComputations, 1);
  container.invalidate(subscriptionsProvider);
  drainMainLoop();
  EXPECT_EQ(walletComputations, 2);
  subscriptionGates.open(1, 2);
  drainMainLoop();
  EXPECT_EQ(walletComputations, 2);
}

TEST_F(FutureProviders, AnOverrideWithAValueIsDataAtOnce) {
  ProviderContainer container({overrideWithValue(profileProvider, "Grace")});
  const AsyncValue<std::string> value = container.read(profileProvider);
  EXPECT_FALSE(value.isLoading());
  EXPECT_EQ(value.value(), "Grace");
  // No gate was taken, so the provider's own body did not run, and awaiting its future below needs
  // no gate either.
  EXPECT_EQ(profileGates.count(), 0u);
  EXPECT_EQ(velmora::testing::runUntilDone(container.future(profileProvider)), "Grace");
}

// A body whose computation ended is told to stop: its awaits end with CancelledError (a request in flight
// would be aborted) instead of running on for a result that is dropped, so superseded bodies never pile up.
struct BodyCounts {
  int started = 0;
  int cancelled = 0;
  int finished = 0;
  // Overwritten by each cancelled body, so it shows what the last one saw.
  bool tokenSeenCancelled = false;
};
BodyCounts pageCounts;
inline const StateProvider<int> pageSizeProvider{"pageSizeProvider", 20};
inline const FutureProvider<int> pageProvider{"pageProvider", [](Ref& ref) -> Task<int> {
                                                const int size = ref.watch(pageSizeProvider);
                                                ++pageCounts.started;
                                                // Fetched before the sleep so that the handler can
                                                // check that the body's own token was cancelled, not
                                                // just that the sleep threw.
                                                CancelToken token = co_await currentCancelToken();
                                                try {
                                                  co_await sleepFor(std::chrono::seconds(1));
                                                } catch (const CancelledError&) {
                                                  ++pageCounts.cancelled;
                                                  pageCounts.tokenSeenCancelled = token.isCancelled();
                                                  // Without the rethrow a cancelled body would go on
                                                  // to count itself as finished and return a size.
                                                  throw;
                                                }
                                                ++pageCounts.finished;
                                                co_return size;
                                              }};

TEST_F(FutureProviders, ASupersededBodyIsCancelledAndOnlyTheCurrentOneRunsToItsEnd) {
  struct Case {
    const char* name;
    void (*supersede)(ProviderContainer&);
  };
  const Case cases[] = {
      {"invalidated", [](ProviderContainer& c) { c.invalidate(pageProvider); }},
      {"refreshed", [](ProviderContainer& c) { (void)c.refresh(pageProvider); }},
      {"a watched provider changed",
       [](ProviderContainer& c) { c.read(pageSizeProvider.notifier()).update([](int n) { return n + 1; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the container, so it is destroyed after it and fake time lasts as long as
    // the providers do.
    velmora::testing::FakeTime clock;
    pageCounts = {};
    ProviderContainer container;
    Subscription subscription = container.listen(pageProvider, [](const auto&, const auto&) {});
    // The read after each step starts the new computation at once; otherwise several steps could
    // merge into one recomputation. One start from listening plus five here gives the 6 expected
    // below. In the third case the size goes from 20 to 25, a different value each time.
    for (int i = 0; i < 5; ++i) {
      c.supersede(container);
      (void)container.read(pageProvider);
    }
    // Far shorter than the one-second sleep, so no body can finish by itself yet: the five that
    // ended by now were cancelled.
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(pageCounts.started, 6);
    EXPECT_EQ(pageCounts.cancelled, 5) << "the superseded bodies kept running";
    EXPECT_TRUE(pageCounts.tokenSeenCancelled);
    // Takes the clock past the end of the sleep, so the one remaining body completes.
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(pageCounts.finished, 1);
    EXPECT_FALSE(container.read(pageProvider).isLoading());
  }
}

}  // namespace
}  // namespace velmora::engine
