// Stream providers across recomputation: the old computation's producer or subscription ends with it, so a
// provider never has two live producers and a stale producer's events never reach listeners.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/errors.h"
#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "engine/state/providers.h"
#include "tests/engine/state/gate.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using namespace std::chrono_literals;
using velmora::testing::drainMainLoop;

// What the producers did, across every computation of every provider in a test.
struct ProducerLog {
  int live = 0;
  int started = 0;
  int sawCancellation = 0;
  std::vector<CancelToken> tokens;  // each producer's chain token, in start order
};
ProducerLog producers;

// Counts a producer frame as live from its start until the frame ends, however it ends (returned, failed, or
// destroyed by a tear-down).
struct LiveProducer {
  LiveProducer() {
    ++producers.live;
    ++producers.started;
  }
  LiveProducer(const LiveProducer&) = delete;
  LiveProducer& operator=(const LiveProducer&) = delete;
  ~LiveProducer() { --producers.live; }
};

inline const StateProvider<int> intervalProvider{"intervalProvider", 1};

// Emits "<producer>:<tick>" every `interval` seconds until its chain is cancelled; at the cancellation it
// still tries to add an event, which must go nowhere.
inline const StreamProvider<std::string> tickerProvider{
    "tickerProvider", [](Ref& ref, StreamSink<std::string>& sink) -> Task<void> {
      LiveProducer guard;
      const int interval = ref.watch(intervalProvider);
      const std::string self = std::to_string(producers.started);
      producers.tokens.push_back(co_await currentCancelToken());
      try {
        for (int tick = 1;; ++tick) {
          co_await sleepFor(std::chrono::seconds(interval));
          sink.add(self + ":" + std::to_string(tick));
        }
      } catch (const CancelledError&) {
        ++producers.sawCancellation;
        sink.add(self + ":after cancellation");
        throw;
      }
    }};

// A producer whose waits ignore its cancel token: it only notices the end of its computation through the
// sink, after its wait came back.
testing::Gates<int> heldGates;
inline const StreamProvider<int> heldProvider{"heldProvider", [](Ref&, StreamSink<int>& sink) -> Task<void> {
                                                LiveProducer guard;
                                                for (;;) {
                                                  sink.add(co_await heldGates.wait());
                                                  if (!sink.active()) co_return;
                                                }
                                              }};

Broadcast<int> channel;
inline const StreamProvider<int> channelProvider{"channelProvider", [](Ref& ref) -> Broadcast<int>& {
                                                   ref.watch(intervalProvider);
                                                   return channel;
                                                 }};

// The data events a listener heard, without the loading states in between.
template <typename T>
Subscription recordData(ProviderContainer& container, const StreamProvider<T>& provider,
                        std::vector<T>& heard) {
  return container.listen(provider, [&heard](const auto&, const AsyncValue<T>& next) {
    if (!next.isLoading() && next.hasValue()) heard.push_back(next.value());
  });
}

class StreamProviders : public ::testing::Test {
 protected:
  void SetUp() override {
    producers = {};
    heldGates = {};
  }

  velmora::testing::FakeTime clock_;
};

struct RecomputeCase {
  const char* name;
  std::function<void(ProviderContainer&)> trigger;
};

TEST_F(StreamProviders, ARecomputationCancelsTheOldProducerAndStartsOneNewOne) {
  const std::vector<RecomputeCase> cases = {
      {"invalidate", [](ProviderContainer& c) { c.invalidate(tickerProvider); }},
      {"refresh", [](ProviderContainer& c) { (void)c.refresh(tickerProvider); }},
      {"a watched provider changed",
       [](ProviderContainer& c) { c.read(intervalProvider.notifier()).set(2); }},
  };
  for (const RecomputeCase& c : cases) {
    SCOPED_TRACE(c.name);
    producers = {};
    {
      ProviderContainer container;
      std::vector<std::string> heard;
      Subscription subscription = recordData(container, tickerProvider, heard);
      clock_.advance(1s);
      drainMainLoop();
      EXPECT_EQ(heard, std::vector<std::string>{"1:1"});
      ASSERT_EQ(producers.live, 1);

      c.trigger(container);
      drainMainLoop();
      EXPECT_EQ(producers.started, 2);
      EXPECT_EQ(producers.live, 1) << "the old producer ended";
      EXPECT_EQ(producers.sawCancellation, 1);
      ASSERT_EQ(producers.tokens.size(), 2u);
      EXPECT_TRUE(producers.tokens[0].isCancelled());
      EXPECT_FALSE(producers.tokens[1].isCancelled());
      EXPECT_EQ(clock_.pendingTimers(), 1u) << "only the new producer sleeps";

      heard.clear();
      clock_.advance(2s);
      drainMainLoop();
      EXPECT_FALSE(heard.empty());
      for (const std::string& event : heard) EXPECT_EQ(event.rfind("2:", 0), 0u) << event;
      EXPECT_EQ(container.read(tickerProvider).value(), heard.back());
    }
    drainMainLoop();
    EXPECT_EQ(producers.live, 0);
  }
}

TEST_F(StreamProviders, EventsOfAStaleProducerNeverReachListeners) {
  ProviderContainer container;
  std::vector<int> heard;
  Subscription subscription = recordData(container, heldProvider, heard);
  heldGates.open(0, 1);  // the first producer adds 1 and waits on gate 1
  drainMainLoop();
  ASSERT_EQ(heard, std::vector<int>{1});

  container.invalidate(heldProvider);
  drainMainLoop();
  ASSERT_EQ(heldGates.count(), 3u) << "the new producer waits on gate 2";
  EXPECT_EQ(producers.live, 2) << "a producer that ignores its token lives until its wait comes back";

  heldGates.open(1, 99);  // the stale producer adds 99, sees its sink inactive and ends
  drainMainLoop();
  EXPECT_EQ(producers.live, 1);
  heldGates.open(2, 7);
  drainMainLoop();
  EXPECT_EQ(heard, (std::vector<int>{1, 7}));
  EXPECT_EQ(container.read(heldProvider).value(), 7);
}

TEST_F(StreamProviders, ABroadcastStreamListensOnlyForItsCurrentComputation) {
  ProviderContainer container;
  std::vector<int> heard;
  Subscription subscription = recordData(container, channelProvider, heard);
  channel.emit(1);
  drainMainLoop();
  container.read(intervalProvider.notifier()).set(3);
  drainMainLoop();
  EXPECT_EQ(channel.listenerCount(), 1u) << "the recomputation dropped the old subscription";
  channel.emit(2);
  drainMainLoop();
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

TEST_F(StreamProviders, DisposingTheContainerEndsEveryProducer) {
  {
    ProviderContainer container;
    std::vector<std::string> ticks;
    std::vector<int> held;
    Subscription tickerSubscription = recordData(container, tickerProvider, ticks);
    Subscription heldSubscription = recordData(container, heldProvider, held);
    container.invalidate(heldProvider);
    drainMainLoop();
    clock_.advance(1s);
    ASSERT_EQ(producers.live, 3) << "the ticker, and the held producer with its stale predecessor";
  }
  drainMainLoop();
  EXPECT_EQ(producers.live, 0);
  EXPECT_EQ(clock_.pendingTimers(), 0u);
}

}  // namespace
}  // namespace velmora::engine
