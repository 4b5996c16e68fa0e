// The dependency graph: recomputation on change, glitch-free diamonds, equal values, selections, cycles, and
// the order and isolation of listeners.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/spawn.h"
#include "engine/state/providers.h"
#include "tests/engine/state/gate.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;

// Counts computations per provider, across the whole test program; each test reads differences.
struct Counts {
  int doubled = 0;
  int plusOne = 0;
  int sum = 0;
};
Counts counts;

inline const StateProvider<int> sourceProvider{"sourceProvider", 1};
inline const Provider<int> doubledProvider{"doubledProvider", [](Ref& ref) {
                                             ++counts.doubled;
                                             return ref.watch(sourceProvider) * 2;
                                           }};
inline const Provider<int> plusOneProvider{"plusOneProvider", [](Ref& ref) {
                                             ++counts.plusOne;
                                             return ref.watch(sourceProvider) + 1;
                                           }};
// The bottom of the diamond: it must never see a new doubled value with an old plusOne value.
inline const Provider<std::string> sumProvider{"sumProvider", [](Ref& ref) {
                                                 ++counts.sum;
                                                 // With a source of 3 the text is "6+4"; a glitch on
                                                 // the way from 1 to 3 would show as "6+2".
                                                 const int a = ref.watch(doubledProvider);
                                                 const int b = ref.watch(plusOneProvider);
                                                 return std::to_string(a) + "+" + std::to_string(b);
                                               }};

class ProviderGraph : public ::testing::Test {
 protected:
  void SetUp() override { counts = {}; }
  void set(ProviderContainer& container, int value) { container.read(sourceProvider.notifier()).set(value); }
};

TEST_F(ProviderGraph, RecomputesAWatchingProviderWhenItsSourceChanges) {
  ProviderContainer container;
  EXPECT_EQ(container.read(doubledProvider), 2);
  set(container, 5);
  // A read right after the change already sees it, before any turn of the loop.
  EXPECT_EQ(container.read(doubledProvider), 10);
  // One run for the first read, 1 * 2, and one for the read after the change, 5 * 2, which finds
  // the old value out of date.
  EXPECT_EQ(counts.doubled, 2);
  // Nothing listens: no further work happens on the loop.
  drainMainLoop();
  EXPECT_EQ(counts.doubled, 2);
}

TEST_F(ProviderGraph, RecomputesEachProviderOfADiamondOnceAndWithoutGlitches) {
  ProviderContainer container;
  std::vector<std::string> heard;
  Subscription subscription = container.listen(
      sumProvider,
      [&](const std::optional<std::string>&, const std::string& next) { heard.push_back(next); });
  EXPECT_EQ(counts.sum, 1);
  set(container, 2);
  set(container, 3);  // two changes in one turn arrive as one
  drainMainLoop();
  // The only delivery is for the last value, 3 * 2 and 3 + 1; the "4+3" of the value in between is
  // never computed, as the counts of 2 show.
  EXPECT_EQ(heard, std::vector<std::string>{"6+4"});
  EXPECT_EQ(counts.doubled, 2);
  EXPECT_EQ(counts.plusOne, 2);
  EXPECT_EQ(counts.sum, 2);
}

inline const Provider<int> parityProvider{"parityProvider",
                                          [](Ref& ref) { return ref.watch(sourceProvider) % 2; }};
int parityWatcherRuns = 0;
// Stands below the parity so that its run count tells whether a change got past it: parity 1 gives
// 100, parity 0 gives 0.
inline const Provider<int> parityWatcherProvider{"parityWatcherProvider", [](Ref& ref) {
                                                   ++parityWatcherRuns;
                                                   return ref.watch(parityProvider) * 100;
                                                 }};

TEST_F(ProviderGraph, AnEqualRecomputedValueStopsThePropagation) {
  ProviderContainer container;
  // This counter is not part of counts, so SetUp leaves it alone and the test resets it before the
  // listener causes run 1.
  parityWatcherRuns = 0;
  int notified = 0;
  Subscription subscription =
      container.listen(parityWatcherProvider, [&](const std::optional<int>&, const int&) { ++notified; });
  set(container, 3);  // 1 -> 3: parity stays 1
  drainMainLoop();
  EXPECT_EQ(parityWatcherRuns, 1);
  EXPECT_EQ(notified, 0);
  set(container, 4);
  drainMainLoop();
  EXPECT_EQ(parityWatcherRuns, 2);
  EXPECT_EQ(notified, 1);
}

TEST_F(ProviderGraph, EqualAssignmentsAndChangesUndoneWithinATurnDoNotNotify) {
  struct Case {
    const char* what;
    std::vector<int> assignments;
    int expectedNotifications;
  };
  // The source starts at 1 in each case. {7, 1} ends where it began, so what counts is the value
  // at the end of the turn against the one last delivered, not the number of assignments.
  const Case cases[] = {
      {"the same value again", {1}, 0},
      {"changed and changed back in one turn", {7, 1}, 0},
      {"a real change", {2}, 1},
      {"several changes in one turn", {2, 3, 4}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProviderContainer container;
    int notified = 0;
    Subscription subscription =
        container.listen(sourceProvider, [&](const std::optional<int>&, const int&) { ++notified; });
    for (int value : c.assignments) set(container, value);
    drainMainLoop();
    EXPECT_EQ(notified, c.expectedNotifications);
  }
}

TEST_F(ProviderGraph, ListenersHearPreviousAndNextAfterTheCurrentSynchronousCode) {
  ProviderContainer container;
  std::vector<std::pair<std::optional<int>, int>> heard;
  // The true at the end asks for an immediate call; there is no earlier value then, so previous is
  // empty.
  Subscription subscription = container.listen(
      sourceProvider,
      [&](const std::optional<int>& previous, const int& next) { heard.emplace_back(previous, next); }, true);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::make_pair(std::optional<int>(), 1));
  set(container, 2);
  EXPECT_EQ(heard.size(), 1u) << "delivered synchronously";
  drainMainLoop();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], std::make_pair(std::optional<int>(1), 2));
  subscription.reset();
  set(container, 3);
  drainMainLoop();
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ProviderGraph, ListenersRunInGraphOrderThenSubscriptionOrder) {
  ProviderContainer container;
  std::vector<std::string> order;
  // The returned listener keeps its own copy of the label, since the parameter ends with the call,
  // and refers to the shared order list, which outlives it.
  auto record = [&](std::string label) {
    return [&order, label](const auto&, const auto&) { order.push_back(label); };
  };
  // Subscribed bottom-up on purpose: delivery still goes from the source down.
  Subscription s1 = container.listen(sumProvider, record("sum"));
  Subscription s2 = container.listen(doubledProvider, record("doubled #1"));
  Subscription s3 = container.listen(sourceProvider, record("source"));
  Subscription s4 = container.listen(doubledProvider, record("doubled #2"));
  set(container, 9);
  drainMainLoop();
  // Depth decides first: the source, then doubled, then the sum built on it. Within doubled, #1
  // was subscribed before #2, though the source's listener came between them.
  EXPECT_EQ(order, (std::vector<std::string>{"source", "doubled #1", "doubled #2", "sum"}));
}

inline const StateProvider<int> firstSettingProvider{"firstSettingProvider", 0};
inline const StateProvider<int> secondSettingProvider{"secondSettingProvider", 0};
inline const StateProvider<int> thirdSettingProvider{"thirdSettingProvider", 0};
inline const StateProvider<int> fourthSettingProvider{"fourthSettingProvider", 0};

// Providers of one depth changed in one turn are told in the order they were made, in whatever order
// the changes came.
TEST_F(ProviderGraph, ChangesOfATurnAreToldInTheOrderTheProvidersWereMade) {
  const StateProvider<int>* settings[] = {&firstSettingProvider, &secondSettingProvider,
                                          &thirdSettingProvider, &fourthSettingProvider};
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  for (const std::vector<int>& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    ProviderContainer container;
    std::vector<int> heard;
    std::vector<Subscription> listening;
    // Listening makes the providers in this container in the order 0 to 3; that order, not the
    // order of the changes, is what delivery follows.
    for (int i = 0; i < 4; ++i)
      listening.push_back(
          container.listen(*settings[i], [&heard, i](const auto&, const int&) { heard.push_back(i); }));
    drainMainLoop();
    // i + 1 is never the starting 0, so each assignment is a real change that gets told.
    for (const int i : order) container.read(settings[i]->notifier()).set(i + 1);
    drainMainLoop();
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 3}));
  }
}

TEST_F(ProviderGraph, AThrowingListenerIsReportedAndTheOthersStillRun) {
  std::vector<std::string> failures;
  // The handler refers to the local failures list, so it has to come out before the test ends, but
  // only after the drain, which is when the listener throws.
  setTaskFailureHandler([&](std::string_view label, std::string_view message) {
    failures.push_back(std::string(label) + ": " + std::string(message));
  });
  ProviderContainer container;
  std::vector<int> heard;
  Subscription first =
      container.listen(sourceProvider, [&](const auto&, const int& next) { heard.push_back(next); });
  Subscription throwing = container.listen(
      sourceProvider, [](const auto&, const int&) { throw std::runtime_error("listener broke"); });
  // Negated so the list tells the two listeners apart: {4, -4} shows that both ran, one before and
  // one after the listener that throws.
  Subscription last =
      container.listen(sourceProvider, [&](const auto&, const int& next) { heard.push_back(-next); });
  set(container, 4);
  drainMainLoop();
  setTaskFailureHandler(nullptr);
  EXPECT_EQ(heard, (std::vector<int>{4, -4}));
  EXPECT_EQ(failures, std::vector<std::string>{"listener of 'sourceProvider': listener broke"});
}

TEST_F(ProviderGraph, AListenerThatUnsubscribesAnotherDuringDeliveryIsSafe) {
  ProviderContainer container;
  int secondHeard = 0;
  // Declared before the first listener, whose callback refers to it, but filled after, so that the
  // remover is earlier in subscription order and runs while the second is still waiting for its
  // call.
  Subscription second;
  Subscription first = container.listen(sourceProvider, [&](const auto&, const int&) { second.reset(); });
  second = container.listen(sourceProvider, [&](const auto&, const int&) { ++secondHeard; });
  set(container, 2);
  drainMainLoop();
  EXPECT_EQ(secondHeard, 0);
}

struct Profile {
  std::string name;
  int unread = 0;
  // Equality covers both fields, so a change of unread alone is a change of the profile; only the
  // selection keeps it from its watchers.
  bool operator==(const Profile&) const = default;
};
inline const StateProvider<Profile> profileStateProvider{"profileStateProvider", Profile{"Ada", 0}};
int nameWatcherRuns = 0;
inline const Provider<std::string> greetingProvider{
    "greetingProvider", [](Ref& ref) {
      ++nameWatcherRuns;
      // Watches just the name: going from {"Ada", 0} to {"Ada", 3} selects "Ada" both times and
      // does not rerun the body.
      return "Hi " + ref.watch(profileStateProvider.select([](const Profile& p) { return p.name; }));
    }};

TEST_F(ProviderGraph, ASelectionOnlyHearsChangesOfItsPart) {
  struct Case {
    const char* what;
    Profile next;
    int expectedListenerCalls;
    int expectedRecomputations;
  };
  const Case cases[] = {
      {"another field changed", {"Ada", 3}, 0, 0},
      {"the selected field changed", {"Grace", 0}, 1, 1},
      {"both changed", {"Grace", 5}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProviderContainer container;
    nameWatcherRuns = 0;
    std::vector<std::pair<std::optional<std::string>, std::string>> heard;
    Subscription selected = container.listen(
        profileStateProvider.select([](const Profile& p) { return p.name; }),
        [&](const std::optional<std::string>& was, const std::string& now) { heard.emplace_back(was, now); });
    // Listening runs the greeting once, which is the 1 taken off below, and keeps it following
    // changes.
    Subscription greeting = container.listen(greetingProvider, [](const auto&, const auto&) {});
    container.read(profileStateProvider.notifier()).set(c.next);
    drainMainLoop();
    EXPECT_EQ(static_cast<int>(heard.size()), c.expectedListenerCalls);
    if (!heard.empty()) {
      EXPECT_EQ(heard[0], std::make_pair(std::optional<std::string>("Ada"), c.next.name));
    }
    EXPECT_EQ(nameWatcherRuns - 1, c.expectedRecomputations);
    EXPECT_EQ(container.read(greetingProvider), "Hi " + c.next.name);
  }
}

// Declared ahead because the two bodies name each other; the name is used only when a body runs,
// by which time both providers exist.
extern const Provider<int> cycleBProvider;
inline const Provider<int> cycleAProvider{"cycleAProvider",
                                          [](Ref& ref) { return ref.watch(cycleBProvider) + 1; }};
inline const Provider<int> cycleBProvider{"cycleBProvider",
                                          [](Ref& ref) { return ref.watch(cycleAProvider) + 1; }};

TEST_F(ProviderGraph, ACycleIsAnErrorThatNamesTheProviders) {
  ProviderContainer container;
  // Caught by hand to compare the message. The path starts and ends with the same provider, the
  // one read first and reached again through B.
  try {
    (void)container.read(cycleAProvider);
    FAIL() << "no cycle error";
  } catch (const ProviderCycleError& error) {
    EXPECT_STREQ(error.what(), "Cycle between providers: cycleAProvider -> cycleBProvider -> cycleAProvider");
  }
}

// A cycle closed by a watch after a co_await, when neither provider is computing any more.
testing::Gates<int> lateGates;
extern const Provider<int> lateCycleBProvider;
inline const FutureProvider<int> lateCycleAProvider{"lateCycleAProvider", [](Ref& ref) -> Task<int> {
                                                      // Suspends here, so the body's first part is over
                                                      // before B is watched, and the edge that would close
                                                      // the cycle is asked for only on resumption.
                                                      const int base = co_await lateGates.wait();
                                                      co_return base + ref.watch(lateCycleBProvider);
                                                    }};
// Watches the AsyncValue and not its result, so it gives 0 while the gate is shut instead of
// waiting.
inline const Provider<int> lateCycleBProvider{
    "lateCycleBProvider", [](Ref& ref) { return ref.watch(lateCycleAProvider).hasValue() ? 1 : 0; }};

TEST_F(ProviderGraph, ACycleClosedAfterACoAwaitIsAnErrorToo) {
  ProviderContainer container;
  // Makes B, which watches A and so starts it; A then stands at gate 0, hence the count of 1. The
  // edge from B to A must exist before the gate opens.
  Subscription b = container.listen(lateCycleBProvider, [](const auto&, const auto&) {});
  ASSERT_EQ(lateGates.count(), 1u);
  lateGates.open(0, 40);
  // The failed watch is held as the error of A's AsyncValue, so the read returns normally here,
  // unlike the cycle of plain providers, where it throws.
  const AsyncValue<int> value = container.read(lateCycleAProvider);
  ASSERT_TRUE(value.hasError());
  EXPECT_EQ(value.errorMessage(),
            "Cycle between providers: lateCycleAProvider -> lateCycleBProvider -> lateCycleAProvider");
}

// The return type is spelled out because a body that only throws would be deduced as void.
inline const Provider<int> failingProvider{"failingProvider",
                                           [](Ref&) -> int { throw std::runtime_error("no answer"); }};
inline const Provider<int> failingWatcherProvider{"failingWatcherProvider",
                                                  [](Ref& ref) { return ref.watch(failingProvider) + 1; }};

TEST_F(ProviderGraph, AFailingBodyIsRethrownToReadersAndWatchers) {
  ProviderContainer container;
  EXPECT_THROW((void)container.read(failingProvider), std::runtime_error);
  // The watch in the second body throws, so that body fails with the same exception type and its +
  // 1 is not reached.
  EXPECT_THROW((void)container.read(failingWatcherProvider), std::runtime_error);
}

TEST_F(ProviderGraph, WatchOutsideAProviderIsAUsageError) {
  ProviderContainer container;
  // This Ref belongs to no provider, so watch has no one to record as the dependent; read needs
  // none and works.
  Ref ref = container.ref();
  EXPECT_THROW((void)ref.watch(sourceProvider), ProviderUsageError);
  EXPECT_EQ(ref.read(sourceProvider), 1);
}

}  // namespace
}  // namespace velmora::engine
