// The bookkeeping of wide graphs: a provider that watches hundreds of others, a provider that hundreds
// watch, hundreds of listeners. These sizes pass the point where the graph's lists switch to indexed lookups
// and removal by moving the last entry, so the tests hold that edges still come and go exactly and that
// listeners still hear in subscription order.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/providers.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;

// One cell per key, worth its key until set.
class CellNotifier : public Notifier<int> {
 public:
  // The family key also becomes the first state, so an untouched cell 150 adds 150 to the sum, and
  // a cell made anew forgets whatever was set before.
  CellNotifier(Ref ref, const int& key) : Notifier(std::move(ref), key) {}
  void set(int value) { setState(value); }
};
inline const NotifierProviderFamily<CellNotifier, int> cellProvider{"cellProvider", autoDispose};

// Which cells the sum watches, in watch order; a key may repeat.
inline const StateProvider<std::vector<int>> watchedCellsProvider{"watchedCellsProvider", {}};
int sumRuns = 0;
// Each run watches the list first and then the cells it names, so the edges of the latest run are
// the ones that count. A repeated key is added each time it appears: {7, 7} gives 14.
inline const Provider<long> cellSumProvider{"cellSumProvider", [](Ref& ref) {
                                              ++sumRuns;
                                              long sum = 0;
                                              for (int key : ref.watch(watchedCellsProvider)) {
                                                sum += ref.watch(cellProvider(key));
                                              }
                                              return sum;
                                            }};

// Half-open, counting up: keys(0, 200, 2) gives 0, 2 and so on to 198, and from >= to gives an
// empty list. The step must be positive for the loop to end as meant.
std::vector<int> keys(int from, int to, int step = 1) {
  std::vector<int> range;
  for (int key = from; key < to; key += step) range.push_back(key);
  return range;
}
bool contains(const std::vector<int>& list, int key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

class ProviderBookkeeping : public ::testing::Test {
 protected:
  void SetUp() override { sumRuns = 0; }
  void setCell(int key, int value) { container_.read(cellProvider(key).notifier()).set(value); }
  void watch(std::vector<int> cells) {
    container_.read(watchedCellsProvider.notifier()).set(std::move(cells));
  }
  // Works out the expected sum from the cells themselves, with plain reads that leave no edge on
  // the sum provider. A repeated key counts twice here, as it does there.
  long sumOf(const std::vector<int>& cells) {
    long sum = 0;
    for (int key : cells) sum += container_.read(cellProvider(key));
    return sum;
  }

  ProviderContainer container_;
};

TEST_F(ProviderBookkeeping, AProviderThatWatchesHundredsFollowsExactlyTheOnesItWatchesNow) {
  std::vector<long> heard;
  // Listening computes the sum at once over the empty list, which is run 1, and keeps the provider
  // recomputing on later turns.
  Subscription sum =
      container_.listen(cellSumProvider, [&](const auto&, const long& next) { heard.push_back(next); });
  std::vector<int> first = keys(0, 300);
  first.push_back(7);  // watched twice: one edge
  // The cells add up to 44850 for 0..299 and 7 more for the repeat, 44857; setting cell 150 to
  // 1000 below makes it 45707.
  watch(first);
  drainMainLoop();
  EXPECT_EQ(container_.read(cellSumProvider), sumOf(first));

  setCell(150, 1000);
  drainMainLoop();
  EXPECT_EQ(sumRuns, 3) << "the first run, the new list, the changed cell";
  EXPECT_EQ(heard.back(), sumOf(first));

  // Drops 0..99, keeps 100..299 in another order, adds 300..399.
  std::vector<int> second = keys(300, 400);
  // Keys kept from the first list come back in reverse, so an edge must be matched by its cell and
  // not by its place in the list. Cell 150 is watched throughout and keeps its 1000: 74850 + 850 =
  // 75700.
  for (int key = 299; key >= 100; --key) second.push_back(key);
  watch(second);
  drainMainLoop();
  EXPECT_EQ(container_.read(cellSumProvider), sumOf(second));
  EXPECT_FALSE(container_.holds(cellProvider(50))) << "a cell nothing watches any more is released";
  EXPECT_TRUE(container_.holds(cellProvider(100)));
  EXPECT_TRUE(container_.holds(cellProvider(399)));

  const int runs = sumRuns;
  setCell(7, 5);  // no longer watched: made anew, and nothing recomputes
  drainMainLoop();
  EXPECT_EQ(sumRuns, runs);
  // One cell kept from the old list and one that came with the new, so both kinds of edge are
  // shown to work: the sum falls by 95 and 345 to 75260.
  setCell(100, 5);
  setCell(350, 5);
  drainMainLoop();
  EXPECT_EQ(sumRuns, runs + 1) << "two changes in one turn: one recomputation";
  EXPECT_EQ(heard.back(), sumOf(second));

  watch({});
  drainMainLoop();
  EXPECT_EQ(heard.back(), 0);
  EXPECT_FALSE(container_.holds(cellProvider(100)));
  EXPECT_FALSE(container_.holds(cellProvider(399)));
}

inline const StateProvider<int> baseProvider{"baseProvider", 1};
std::vector<int> recomputed;
inline const ProviderFamily<int, int> scaledProvider{"scaledProvider",
                                                     [](Ref& ref, const int& key) {
                                                       recomputed.push_back(key);
                                                       return ref.watch(baseProvider) * (key + 1);
                                                     },
                                                     autoDispose};

TEST_F(ProviderBookkeeping, AProviderWatchedByHundredsReachesTheOnesThatStay) {
  constexpr int kCount = 300;
  std::vector<int> heard;
  std::vector<Subscription> subscriptions;
  for (int key = 0; key < kCount; ++key) {
    subscriptions.push_back(container_.listen(
        scaledProvider(key), [&heard, key](const auto&, const int&) { heard.push_back(key); }));
  }
  for (int key = 1; key < kCount; key += 2) subscriptions[static_cast<std::size_t>(key)].reset();
  drainMainLoop();
  EXPECT_FALSE(container_.holds(scaledProvider(1)));
  EXPECT_TRUE(container_.holds(scaledProvider(2)));

  recomputed.clear();
  container_.read(baseProvider.notifier()).set(3);
  drainMainLoop();
  std::vector<int> evens;
  for (int key = 0; key < kCount; key += 2) evens.push_back(key);
  EXPECT_EQ(recomputed, evens) << "each once, in creation order";
  EXPECT_EQ(heard, evens);
  EXPECT_EQ(container_.read(scaledProvider(298)), 897);

  // Goes from the last to the first, the reverse of the order in which they were made. The odd
  // entries were reset above and are reset again here, already empty.
  for (auto it = subscriptions.rbegin(); it != subscriptions.rend(); ++it) it->reset();
  drainMainLoop();
  for (int key = 0; key < kCount; key += 2) EXPECT_FALSE(container_.holds(scaledProvider(key))) << key;
  recomputed.clear();
  container_.read(baseProvider.notifier()).set(4);
  drainMainLoop();
  EXPECT_TRUE(recomputed.empty()) << "no dependent is left behind";
}

TEST_F(ProviderBookkeeping, ListenersThatGoLeaveTheOthersInSubscriptionOrder) {
  constexpr int kCount = 200;
  struct Case {
    const char* what;
    std::vector<int> removedBefore;  // unsubscribed before the change
    // Unsubscribed by listener `remover` while it hears the change (it may name itself).
    int remover;
    std::vector<int> removedDuring;
  };
  // A remover of -1 matches no listener, since the indexes start at 0.
  const Case cases[] = {
      {"every other one", keys(0, kCount, 2), -1, {}},
      {"the first half", keys(0, kCount / 2), -1, {}},
      {"all but the last", keys(0, kCount - 1), -1, {}},
      {"later ones, by an earlier one during delivery", {}, 10, keys(11, kCount)},
      {"itself and earlier ones during delivery", {}, 150, keys(100, 151)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProviderContainer container;
    std::vector<int> heard;
    // Sized up front because the callbacks hold a reference to this vector and reset its entries
    // by index during delivery.
    std::vector<Subscription> subscriptions(kCount);
    // Each int is owned by its listener's callback once the loop step ends, so an expired weak
    // pointer shows that the callback itself was destroyed.
    std::vector<std::weak_ptr<int>> held;
    for (int i = 0; i < kCount; ++i) {
      auto captured = std::make_shared<int>(i);
      held.push_back(captured);
      subscriptions[static_cast<std::size_t>(i)] =
          container.listen(baseProvider, [&, i, captured](const auto&, const int&) {
            // Recorded before any reset, so a remover that names itself still counts as having
            // heard this change.
            heard.push_back(*captured);
            if (i != c.remover) return;
            for (int gone : c.removedDuring) subscriptions[static_cast<std::size_t>(gone)].reset();
          });
    }
    for (int gone : c.removedBefore) {
      subscriptions[static_cast<std::size_t>(gone)].reset();
      EXPECT_TRUE(held[static_cast<std::size_t>(gone)].expired()) << "a removed listener is freed at once";
    }

    // Those removed during the delivery and after their remover in order do not hear it.
    std::vector<int> expected;
    // Remover 10 takes out 11..199, so only 0..10 hear the change. Remover 150 takes out 100..150,
    // which have all had their turn, so all 200 hear it.
    for (int i = 0; i < kCount; ++i) {
      if (!contains(c.removedBefore, i) && !(i > c.remover && contains(c.removedDuring, i)))
        expected.push_back(i);
    }
    container.read(baseProvider.notifier()).set(2);
    drainMainLoop();
    EXPECT_EQ(heard, expected);
    for (int gone : c.removedDuring) EXPECT_TRUE(held[static_cast<std::size_t>(gone)].expired()) << gone;

    heard.clear();
    expected.clear();
    // Position no longer matters: with remover 150 the second change reaches 0..99 and 151..199.
    // In the case before, listener 10 is still there and resets its entries again, by now empty.
    for (int i = 0; i < kCount; ++i) {
      if (!contains(c.removedBefore, i) && !contains(c.removedDuring, i)) expected.push_back(i);
    }
    container.read(baseProvider.notifier()).set(3);
    drainMainLoop();
    EXPECT_EQ(heard, expected) << "the second change";
  }
}

}  // namespace
}  // namespace velmora::engine
