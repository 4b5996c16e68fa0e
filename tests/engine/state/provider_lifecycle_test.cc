// Lifetimes: auto-dispose, families, reset sets, notifier replacement, overrides and streams.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/broadcast.h"
#include "engine/async/spawn.h"
#include "engine/state/providers.h"
#include "tests/engine/state/gate.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;

// Runs provider containers through listening, reading, invalidation, overrides and teardown, and
// checks when provider state is made and when it goes. The providers are shared constants, while
// their state belongs to the container a test creates, so one definition can hold different values
// in two containers. Disposal callbacks and notifier constructors and destructors write to the
// journal, which tests compare with an expected sequence. Auto-disposal and listener calls wait
// for the main loop, so tests drain it before checking them, and some also check beforehand to
// show the delay.
std::vector<std::string> journal;  // what providers did, in order

// Registers its disposal callback and returns 10, so screenDataProvider, which adds 1, yields 11.
inline const Provider<int> sharedBaseProvider{"sharedBaseProvider",
                                              [](Ref& ref) {
                                                ref.onDispose([] { journal.push_back("base disposed"); });
                                                return 10;
                                              },
                                              autoDispose};
// Watching the base is what keeps it held: the base has no listener of its own in these tests, so
// it can go once this provider has gone.
inline const Provider<int> screenDataProvider{"screenDataProvider",
                                              [](Ref& ref) {
                                                ref.onDispose([] { journal.push_back("screen disposed"); });
                                                return ref.watch(sharedBaseProvider) + 1;
                                              },
                                              autoDispose};

// A diamond over one source with a side chain: the source, three providers that watch it, a sink that
// watches two of them and a tail that watches the sink.
int disposedWith(Ref& ref, const char* name, int value) {
  // The callback keeps the bare pointer until disposal, so name must outlive the container. The
  // callers pass string literals, which do.
  ref.onDispose([name] { journal.push_back(name); });
  return value;
}
// With source 1, left is 2, right is 3, lone is 4, sink is 2 + 3 = 5 and tail is 5 * 2 = 10.
inline const Provider<int> graphSourceProvider{"graphSourceProvider",
                                               [](Ref& ref) { return disposedWith(ref, "source", 1); }};
inline const Provider<int> graphLeftProvider{
    "graphLeftProvider",
    [](Ref& ref) { return disposedWith(ref, "left", ref.watch(graphSourceProvider) + 1); }};
inline const Provider<int> graphRightProvider{
    "graphRightProvider",
    [](Ref& ref) { return disposedWith(ref, "right", ref.watch(graphSourceProvider) + 2); }};
// No provider watches this one, so a test that wants it built has to listen to it separately from
// the tail.
inline const Provider<int> graphLoneProvider{
    "graphLoneProvider",
    [](Ref& ref) { return disposedWith(ref, "lone", ref.watch(graphSourceProvider) + 3); }};
inline const Provider<int> graphSinkProvider{
    "graphSinkProvider", [](Ref& ref) {
      // C++ does not fix which operand of + is evaluated first, so left and right may be built in
      // either order. Tests should not depend on which of the two is older.
      return disposedWith(ref, "sink", ref.watch(graphLeftProvider) + ref.watch(graphRightProvider));
    }};
inline const Provider<int> graphTailProvider{
    "graphTailProvider",
    [](Ref& ref) { return disposedWith(ref, "tail", ref.watch(graphSinkProvider) * 2); }};

class ProviderLifecycle : public ::testing::Test {
 protected:
  // The journal is global and containers also write to it as they are torn down. A test's
  // containers are locals, so their last entries land before the next test clears it.
  void SetUp() override { journal.clear(); }
};

TEST_F(ProviderLifecycle, AnAutoDisposeProviderGoesAtTheEndOfTheTurnAfterItsLastListener) {
  ProviderContainer container;
  Subscription subscription = container.listen(screenDataProvider, [](const auto&, const auto&) {});
  drainMainLoop();
  EXPECT_TRUE(container.holds(screenDataProvider));
  // Dropping the only listener merely makes the provider eligible to go. The loop has not run yet,
  // so the state is still held on the next line.
  subscription.reset();
  EXPECT_TRUE(container.holds(screenDataProvider)) << "kept until the end of the turn";
  drainMainLoop();
  EXPECT_FALSE(container.holds(screenDataProvider));
  EXPECT_FALSE(container.holds(sharedBaseProvider)) << "its dependency was only used by it";
  // The dependent goes first, so the base is still there while the screen provider's disposal
  // callback runs.
  EXPECT_EQ(journal, (std::vector<std::string>{"screen disposed", "base disposed"}));
}

TEST_F(ProviderLifecycle, AListenerThatComesBackWithinTheTurnKeepsTheState) {
  ProviderContainer container;
  Subscription first = container.listen(screenDataProvider, [](const auto&, const auto&) {});
  // For a moment there is no listener at all. The second listen comes before the loop runs, and
  // that is what saves the state.
  first.reset();
  Subscription second = container.listen(screenDataProvider, [](const auto&, const auto&) {});
  drainMainLoop();
  EXPECT_TRUE(container.holds(screenDataProvider));
  // Checking holds alone is not enough, as it would also be true had the state been disposed and
  // built again. The empty journal rules that out.
  EXPECT_TRUE(journal.empty());
}

TEST_F(ProviderLifecycle, AReadOnlyUseOfAnAutoDisposeProviderEndsWithTheTurn) {
  ProviderContainer container;
  // A read computes 10 + 1 and leaves no listener behind, so nothing holds the state once the loop
  // runs.
  EXPECT_EQ(container.read(screenDataProvider), 11);
  drainMainLoop();
  EXPECT_FALSE(container.holds(screenDataProvider));
}

// Kept outside the provider so that the test can close the link from its own body. A recomputation
// would replace the stored link through emplace.
std::optional<KeepAliveLink> keptLink;
inline const Provider<int> cachedProvider{"cachedProvider",
                                          [](Ref& ref) {
                                            keptLink.emplace(ref.keepAlive());
                                            return 5;
                                          },
                                          autoDispose};

TEST_F(ProviderLifecycle, KeepAliveHoldsAnAutoDisposeProviderUntilItIsClosed) {
  ProviderContainer container;
  (void)container.read(cachedProvider);
  // There is no listener here, so without the open link this drain would drop the provider, as in
  // the read-only test above.
  drainMainLoop();
  EXPECT_TRUE(container.holds(cachedProvider));
  // Closing does not need a new listener or read to take effect: the next drain finds nothing
  // holding the provider and lets it go.
  keptLink->close();
  drainMainLoop();
  EXPECT_FALSE(container.holds(cachedProvider));
}

// Counts body runs per key, so a repeated read of a cached member leaves its number unchanged
// while a recomputation raises it.
std::map<std::string, int> actorFetches;
// The body has no co_await, so it finishes without suspending. The test relies on this when it
// takes value() straight after read, with no drain.
inline const FutureProviderFamily<std::vector<std::string>, std::string> actorsProvider{
    "actorsProvider", [](Ref&, const std::string& kind) -> Task<std::vector<std::string>> {
      const int fetch = ++actorFetches[kind];
      co_return std::vector<std::string>{kind + " #" + std::to_string(fetch)};
    }};

TEST_F(ProviderLifecycle, AFamilyKeepsOneProviderPerKeyAndInvalidatesOneOrAll) {
  ProviderContainer container;
  // The map outlives the container, so leftover counts from an earlier run in the same process
  // would shift the expected numbers.
  actorFetches.clear();
  auto first = [&](const std::string& kind) { return container.read(actorsProvider(kind)).value().at(0); };
  EXPECT_EQ(first("actions"), "actions #1");
  EXPECT_EQ(first("events"), "events #1");
  EXPECT_EQ(&actorsProvider("actions"), &actorsProvider("actions")) << "one member per key";
  EXPECT_EQ(actorsProvider("events").name(), "actorsProvider(events)");

  // Invalidating one member recomputes that key alone: actions goes from 1 to 2, while events is
  // still served from its first fetch.
  container.invalidate(actorsProvider("actions"));
  EXPECT_EQ(first("actions"), "actions #2");
  EXPECT_EQ(first("events"), "events #1");

  // Passing the family itself reaches both members, so actions goes from 2 to 3 and events from 1
  // to 2.
  container.invalidate(actorsProvider);
  EXPECT_EQ(first("actions"), "actions #3");
  EXPECT_EQ(first("events"), "events #2");
}

TEST_F(ProviderLifecycle, AFamilyOverrideReplacesEveryMember) {
  // The replacement body receives the key, so one override serves whichever member is read. It
  // does not touch actorFetches.
  ProviderContainer container(
      {override(actorsProvider, [](Ref&, const std::string& kind) -> Task<std::vector<std::string>> {
        co_return std::vector<std::string>{"fake " + kind};
      })});
  EXPECT_EQ(container.read(actorsProvider("actions")).value(), std::vector<std::string>{"fake actions"});
}

inline const Provider<int> resetAProvider{"resetAProvider", [](Ref& ref) {
                                            ref.onDispose([] { journal.push_back("a"); });
                                            return 1;
                                          }};
// Writes nothing to the journal, so the test checks its reset through its value instead.
inline const StateProvider<int> resetBProvider{"resetBProvider", 0};
inline const ProviderFamily<int, int> resetFamily{
    "resetFamily", [](Ref& ref, const int& key) {
      ref.onDispose([key] { journal.push_back("family " + std::to_string(key)); });
      return key;
    }};
inline const Provider<int> notResetProvider{"notResetProvider", [](Ref& ref) {
                                              ref.onDispose([] { journal.push_back("not reset"); });
                                              return 3;
                                            }};
// The order of this list is the order of invalidation: the family's members go before
// resetAProvider, although the test reads resetAProvider first.
inline const ResetSet userScoped{resetFamily, resetAProvider, resetBProvider};

TEST_F(ProviderLifecycle, AResetSetInvalidatesItsProvidersInItsOrder) {
  ProviderContainer container;
  (void)container.read(resetAProvider);
  // Moves the value away from its initial 0, as otherwise reading 0 after the reset would prove
  // nothing.
  container.read(resetBProvider.notifier()).set(9);
  (void)container.read(resetFamily(2));
  (void)container.read(resetFamily(1));
  (void)container.read(notResetProvider);
  container.invalidate(userScoped);
  // There is no drain before this check, because invalidate runs the disposal callbacks itself.
  // The missing "not reset" entry shows that a provider outside the set is left alone.
  EXPECT_EQ(journal, (std::vector<std::string>{"family 2", "family 1", "a"}));
  EXPECT_EQ(container.read(resetBProvider), 0) << "a state provider starts again from its initial value";
}

// A notifier that records its life.
struct Counter {
  int value = 0;
  bool operator==(const Counter&) const = default;
};
// Journals construction, disposal and destruction separately, because a notifier is disposed first
// and its object destroyed later.
class CounterNotifier : public Notifier<Counter> {
 public:
  explicit CounterNotifier(Ref ref) : Notifier(std::move(ref), Counter{}) {
    journal.push_back("made");
    // The parameter ref hides the member function of the same name and has already been moved
    // from, so the stored Ref must be reached through this->ref().
    this->ref().onDispose([] { journal.push_back("onDispose"); });
  }
  ~CounterNotifier() override { journal.push_back("destroyed"); }
  void increment() { setState(Counter{state().value + 1}); }
  // An operation that others start: it waits, then counts.
  Task<void> incrementLater(testing::Gates<int>& gates) {
    // The journal entry comes after this wait, so its absence shows that the coroutine did not
    // resume, rather than that a late setState was ignored. The gates are held by reference and
    // must outlive the wait.
    co_await gates.wait();
    journal.push_back("incremented later");
    increment();
  }
};
inline const NotifierProvider<CounterNotifier> counterProvider{"counterProvider"};

TEST_F(ProviderLifecycle, AnInvalidatedNotifierIsReplacedAfterItsDisposalActionsRan) {
  ProviderContainer container;
  std::vector<int> heard;
  Subscription subscription = container.listen(
      counterProvider, [&](const auto&, const Counter& next) { heard.push_back(next.value); });
  // This reference is valid only until the drain that follows the invalidation, which destroys the
  // old object. It must not be used after that.
  CounterNotifier& old = container.read(counterProvider.notifier());
  old.increment();
  drainMainLoop();
  container.invalidate(counterProvider);
  // Invalidation disposes the old notifier at once but neither destroys it nor makes its
  // successor, so old can still be called below.
  EXPECT_EQ(journal, (std::vector<std::string>{"made", "onDispose"}));
  EXPECT_FALSE(old.mounted());
  old.increment();  // a replaced notifier changes nothing
  drainMainLoop();
  // The second "made" comes before "destroyed": the replacement is built while the old object
  // still exists.
  EXPECT_EQ(journal, (std::vector<std::string>{"made", "onDispose", "made", "destroyed"}));
  EXPECT_EQ(container.read(counterProvider).value, 0);
  // The 1 is the first increment and the 0 is the replacement's fresh state. The increment on the
  // unmounted notifier left no entry.
  EXPECT_EQ(heard, (std::vector<int>{1, 0}));
}

TEST_F(ProviderLifecycle, ACoroutineStartedByAScreenStopsWhenTheNotifierIsReplaced) {
  ProviderContainer container;
  testing::Gates<int> gates;
  // This token stays alive to the end of the test, so the coroutine's stop must come from the
  // replaced notifier and not from the screen that started it.
  AliveToken screen;
  spawn(container.read(counterProvider.notifier()).incrementLater(gates), screen);
  container.invalidate(counterProvider);
  drainMainLoop();
  // Confirms that the coroutine reached its wait. Otherwise the missing journal entry at the end
  // could simply mean that it had not started.
  ASSERT_EQ(gates.count(), 1u);
  gates.open(0, 1);
  drainMainLoop();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "incremented later"), 0);
}

class FakeCounterNotifier : public CounterNotifier {
 public:
  // The base constructor starts the state at 0, and this body moves it to 41 before a reader can
  // see it.
  explicit FakeCounterNotifier(Ref ref) : CounterNotifier(std::move(ref)) { setState(Counter{41}); }
};

inline const StateProvider<std::string> greetingTextProvider{"greetingTextProvider", "hello"};
inline const Provider<std::string> shoutProvider{
    "shoutProvider", [](Ref& ref) { return ref.watch(greetingTextProvider) + "!"; }};

TEST_F(ProviderLifecycle, OverridesReplaceBodiesValuesAndNotifiersForEveryWatcher) {
  ProviderContainer container({
      override(counterProvider, [](Ref& ref) { return std::make_unique<FakeCounterNotifier>(ref); }),
      overrideWithValue(greetingTextProvider, "hi"),
  });
  EXPECT_EQ(container.read(counterProvider).value, 41);
  // shoutProvider is not overridden here. It runs its own body on the replaced greeting, giving
  // "hi" + "!".
  EXPECT_EQ(container.read(shoutProvider), "hi!");
  ProviderContainer plain;
  EXPECT_EQ(plain.read(shoutProvider), "hello!") << "an override belongs to its container only";
  ProviderContainer bodies({override(shoutProvider, [](Ref&) { return std::string("quiet"); })});
  EXPECT_EQ(bodies.read(shoutProvider), "quiet");
}

// A notifier made from another provider is made anew when that one changes.
class GreeterNotifier : public Notifier<std::string> {
 public:
  GreeterNotifier(Ref ref, std::string greeting) : Notifier(std::move(ref), std::move(greeting)) {}
};
inline const NotifierProvider<GreeterNotifier> greeterProvider{
    "greeterProvider", [](Ref& ref) {
      // Watching inside the factory ties the notifier's life to the greeting: a new greeting means
      // a new notifier, not a state update on the old one.
      return std::make_unique<GreeterNotifier>(ref, ref.watch(greetingTextProvider) + ", you");
    }};

TEST_F(ProviderLifecycle, ANotifierIsMadeAnewWhenWhatItsFactoryWatchedChanges) {
  ProviderContainer container;
  GreeterNotifier* first = &container.read(greeterProvider.notifier());
  EXPECT_EQ(container.read(greeterProvider), "hello, you");
  container.read(greetingTextProvider.notifier()).set("welcome");
  // No drain is needed between the set and this read, because reading a provider whose dependency
  // changed recomputes it first.
  EXPECT_EQ(container.read(greeterProvider), "welcome, you");
  // The loop has not run since the change. As with old in the counter test, the pointer is used
  // only before a drain could destroy the notifier.
  EXPECT_FALSE(first->mounted());
}

// One notifier per conversation id, listening to a shared signal while it is mounted.
inline const StateProvider<int> refreshSignalProvider{"refreshSignalProvider", 0};
class ConversationNotifier : public Notifier<std::string> {
 public:
  ConversationNotifier(Ref ref, const std::string& id) : Notifier(std::move(ref), "conversation " + id) {
    // Uses listen rather than watch so that a new round appends to the state. A watch would make
    // the notifier anew and lose the earlier rounds. The callback captures this, so it must not
    // outlive the object.
    signal_ = this->ref().listen(refreshSignalProvider, [this](const auto&, const int& round) {
      setState(state() + " r" + std::to_string(round));
    });
  }

 private:
  // Owning the subscription here ends it with the notifier at the latest.
  Subscription signal_;
};
inline const NotifierProviderFamily<ConversationNotifier, std::string> conversationProvider{
    "conversationProvider"};

TEST_F(ProviderLifecycle, ANotifierFamilyKeepsOneNotifierPerIdAndItsListenersEndWithIt) {
  ProviderContainer container;
  EXPECT_EQ(container.read(conversationProvider("c1")), "conversation c1");
  EXPECT_EQ(container.read(conversationProvider("c2")), "conversation c2");
  container.read(refreshSignalProvider.notifier()).set(1);
  drainMainLoop();
  EXPECT_EQ(container.read(conversationProvider("c1")), "conversation c1 r1");
  container.invalidate(conversationProvider("c1"));
  // The signal already stands at 1, yet the new state has no " r1": listen reports later changes
  // and not the current value.
  EXPECT_EQ(container.refresh(conversationProvider("c1")), "conversation c1");
  container.read(refreshSignalProvider.notifier()).set(2);
  drainMainLoop();
  EXPECT_EQ(container.read(conversationProvider("c1")), "conversation c1 r2")
      << "only the new notifier heard it";
  // Invalidating c1 left c2 mounted with its state, so it carries both rounds.
  EXPECT_EQ(container.read(conversationProvider("c2")), "conversation c2 r1 r2");
}

// The provider hands out a reference to this object, so it must outlive the containers that
// subscribe to it.
Broadcast<int> phases;
inline const StreamProvider<int> phaseProvider{"phaseProvider",
                                               [](Ref&) -> Broadcast<int>& { return phases; }};
// The producer adds one event and ends without suspending. The value stays readable after the
// producer has finished.
inline const StreamProvider<std::string> edgeProvider{"edgeProvider",
                                                      [](Ref&, StreamSink<std::string>& sink) -> Task<void> {
                                                        sink.add("none");
                                                        co_return;
                                                      },
                                                      autoDispose};

TEST_F(ProviderLifecycle, AStreamProviderHoldsTheLatestEvent) {
  ProviderContainer container;
  std::vector<int> heard;
  Subscription subscription = container.listen(phaseProvider, [&](const auto&, const AsyncValue<int>& next) {
    if (next.hasValue()) heard.push_back(next.value());
  });
  EXPECT_TRUE(container.read(phaseProvider).isLoading());
  // Both events arrive before the loop runs, so the listener is called once with the latest, 2,
  // and does not hear 1.
  phases.emit(1);
  phases.emit(2);
  drainMainLoop();
  EXPECT_EQ(container.read(phaseProvider).value(), 2);
  EXPECT_EQ(heard, std::vector<int>{2});
  container.invalidate(phaseProvider);
  drainMainLoop();
  EXPECT_EQ(phases.listenerCount(), 1u) << "the old computation's subscription ended";
  EXPECT_EQ(container.read(edgeProvider).value(), "none");
}

TEST_F(ProviderLifecycle, ATornDownContainerDisposesEveryProviderOnceAndDependentsBeforeWhatTheyWatch) {
  {
    // The subscriptions are declared after the container and are destroyed before it. These
    // providers are not auto-dispose, so they stay until the container itself goes at the closing
    // brace.
    ProviderContainer container;
    std::vector<Subscription> listening;
    listening.push_back(container.listen(graphTailProvider, [](const auto&, const int&) {}));
    listening.push_back(container.listen(graphLoneProvider, [](const auto&, const int&) {}));
    EXPECT_EQ(container.read(graphTailProvider), 10);
    drainMainLoop();
    // An empty journal here means that every entry checked below comes from the teardown.
    ASSERT_TRUE(journal.empty());
  }
  // What each provider watches: it goes only after all of these.
  const std::map<std::string, std::vector<std::string>> watchedBy = {
      {"source", {"left", "right", "lone"}}, {"left", {"sink"}}, {"right", {"sink"}}, {"sink", {"tail"}}};
  ASSERT_EQ(journal.size(), 6u);
  // A missing name would yield journal.size(). The count checks below report that case, so the
  // positions can be compared as they stand.
  const auto at = [](const std::string& name) {
    return std::find(journal.begin(), journal.end(), name) - journal.begin();
  };
  for (const char* name : {"source", "left", "right", "lone", "sink", "tail"}) {
    EXPECT_EQ(std::count(journal.begin(), journal.end(), name), 1) << name;
  }
  // Compares pairs instead of one fixed sequence, since siblings such as left and right may go in
  // either order.
  for (const auto& [watched, dependents] : watchedBy) {
    for (const std::string& dependent : dependents) {
      EXPECT_LT(at(dependent), at(watched)) << dependent << " goes before " << watched;
    }
  }
}

// Five auto-dispose leaves over one auto-dispose middle over one auto-dispose root, each noting its disposal.
inline const Provider<int> orderRootProvider{
    "orderRootProvider", [](Ref& ref) { return disposedWith(ref, "root", 1); }, autoDispose};
inline const Provider<int> orderMiddleProvider{
    "orderMiddleProvider", [](Ref& ref) { return disposedWith(ref, "middle", ref.watch(orderRootProvider)); },
    autoDispose};
// Builds leaves on demand and returns the same object for an index on later calls, so the three
// rounds share them. A deque keeps references to earlier elements valid while emplace_back adds
// more; a vector could move them. Asking for index 4 first would build 0 to 4.
const Provider<int>& orderLeafProvider(int index) {
  static std::deque<Provider<int>> leaves;
  while (static_cast<int>(leaves.size()) <= index) {
    const int i = static_cast<int>(leaves.size());
    leaves.emplace_back(
        "orderLeafProvider" + std::to_string(i),
        [i](Ref& ref) {
          ref.onDispose([i] { journal.push_back("leaf " + std::to_string(i)); });
          return ref.watch(orderMiddleProvider) + i;
        },
        autoDispose);
  }
  return leaves[static_cast<std::size_t>(index)];
}

// Providers let go in one turn go dependents first, the newest of each depth first, in whatever order
// their listeners left: in the order they were made, the reverse, or neither.
TEST_F(ProviderLifecycle, ProvidersLetGoInOneTurnGoDependentsFirstWhateverOrderTheirListenersLeftIn) {
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 4, 0, 3, 1}};
  for (const std::vector<int>& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    // SetUp runs once per test and not once per round, so each round has to clear the entries of
    // the one before.
    journal.clear();
    ProviderContainer container;
    std::vector<Subscription> listening;
    // Creates the leaves in ascending order, which makes leaf 4 the newest and the first expected
    // to go.
    for (int i = 0; i < 5; ++i)
      listening.push_back(container.listen(orderLeafProvider(i), [](const auto&, const int&) {}));
    drainMainLoop();
    // All five listeners leave before the loop runs, so the leaves are let go in the same turn. A
    // drain between resets would dispose them one by one in the order of leaving.
    for (const int i : order) listening[static_cast<std::size_t>(i)].reset();
    drainMainLoop();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"leaf 4", "leaf 3", "leaf 2", "leaf 1", "leaf 0", "middle", "root"}));
    // The container is still alive here, so the journal above came from auto-disposal and not from
    // teardown.
    EXPECT_FALSE(container.holds(orderRootProvider));
  }
}

}  // namespace
}  // namespace velmora::engine
