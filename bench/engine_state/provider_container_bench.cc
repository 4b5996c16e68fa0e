// The provider container under load: how long one change takes to reach what depends on it, and how the
// bookkeeping grows with the number of listeners and watched providers. items_per_second is the cost per
// provider, listener or edge; it stays flat as the count grows when the bookkeeping is linear.
//
//   FanOut/N          one source watched by N providers, each listened to: a change recomputes all N
//   Listeners/N       one source with N listeners: a change is delivered N times
//   Chain/N           a chain of N providers, each watching the one before, listened at the end
//   Diamond/N         N middle providers between one source and one sink that watches them all
//   WatchMany/N       a sink that watches N providers which do not change, invalidated: records N watches
//   DropListeners/N   N listeners of one provider added, then dropped in subscription order
//   DropWatchers/N    N auto-dispose providers watching one source, listened, then all let go and released
//   TearDown/N        a container with N listened providers watching one source, destroyed
//
// Every iteration of the change benchmarks makes one change and runs the turn of the main loop that delivers
// it. The Vector* benchmarks rebuild the container's former bookkeeping (a scan of the recorded edges for
// every watch, an erase from a vector for every dependent or listener that goes) as the baseline in the same
// run: their per-item cost grows with N.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/state/providers.h"

namespace velmora::engine {
namespace {

inline const StateProvider<int> benchSourceProvider{"benchSourceProvider", 0};
inline const Provider<int> benchConstantProvider{"benchConstantProvider", [](Ref&) { return 1; }};

void runTurn() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void change(ProviderContainer& container, int value) {
  container.read(benchSourceProvider.notifier()).set(value);
  runTurn();
}

// Providers made at run time for a size chosen by the benchmark; kept for the program's life, as declarations
// are, and made once per shape and size however often the benchmark runs.
using Made = std::vector<const Provider<int>*>;
template <typename MakeBody>
const Made& madeProviders(const std::string& shape, int count, MakeBody makeBody,
                          Lifetime lifetime = keepAlive) {
  static std::deque<Provider<int>> providers;
  static std::map<std::pair<std::string, int>, Made> made;
  auto [entry, fresh] = made.try_emplace({shape, count});
  if (fresh) {
    for (int i = 0; i < count; ++i) {
      entry->second.push_back(
          &providers.emplace_back(shape + std::to_string(i), makeBody(i, entry->second), lifetime));
    }
  }
  return entry->second;
}

const Made& sourceWatchers(const std::string& shape, int count, Lifetime lifetime = keepAlive) {
  return madeProviders(
      shape, count,
      [](int i, const Made&) { return [i](Ref& ref) { return ref.watch(benchSourceProvider) + i; }; },
      lifetime);
}

void FanOut(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Made& watchers = sourceWatchers("fanOut", count);
  ProviderContainer container;
  std::vector<Subscription> subscriptions;
  long long heard = 0;
  for (const auto* watcher : watchers) {
    subscriptions.push_back(container.listen(*watcher, [&heard](const auto&, const int&) { ++heard; }));
  }
  int value = 0;
  for (auto _ : state) change(container, ++value);
  benchmark::DoNotOptimize(heard);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(FanOut)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void Listeners(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ProviderContainer container;
  std::vector<Subscription> subscriptions;
  long long heard = 0;
  for (int i = 0; i < count; ++i) {
    subscriptions.push_back(
        container.listen(benchSourceProvider, [&heard](const auto&, const int&) { ++heard; }));
  }
  int value = 0;
  for (auto _ : state) change(container, ++value);
  benchmark::DoNotOptimize(heard);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Listeners)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void Chain(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  const Made& chain = madeProviders("chain", length, [](int i, const Made& before) {
    const ProviderOf<int>* previous = i == 0 ? static_cast<const ProviderOf<int>*>(&benchSourceProvider)
                                             : before[static_cast<std::size_t>(i - 1)];
    return [previous](Ref& ref) { return ref.watch(*previous) + 1; };
  });
  ProviderContainer container;
  Subscription end = container.listen(*chain.back(), [](const auto&, const int&) {});
  int value = 0;
  for (auto _ : state) change(container, ++value);
  state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(Chain)->Arg(10)->Arg(100);

// A sink that watches every provider of `watched`.
const Provider<int>& sinkOf(const std::string& shape, const Made& watched) {
  const std::string key = shape + "Sink" + std::to_string(watched.size());
  const Made& sink = madeProviders(key, 1, [&](int, const Made&) {
    return [&watched](Ref& ref) {
      int sum = 0;
      for (const auto* provider : watched) sum += ref.watch(*provider);
      return sum;
    };
  });
  return *sink.front();
}

void Diamond(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const Provider<int>& sink = sinkOf("diamond", sourceWatchers("middle", width));
  ProviderContainer container;
  Subscription end = container.listen(sink, [](const auto&, const int&) {});
  int value = 0;
  for (auto _ : state) change(container, ++value);
  state.SetItemsProcessed(state.iterations() * (width + 1));
}
BENCHMARK(Diamond)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void WatchMany(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Made& constants = madeProviders("constant", count, [](int, const Made&) {
    return [](Ref& ref) { return ref.watch(benchConstantProvider); };
  });
  const Provider<int>& sink = sinkOf("watchMany", constants);
  ProviderContainer container;
  Subscription end = container.listen(sink, [](const auto&, const int&) {});
  for (auto _ : state) {
    container.invalidate(sink);
    runTurn();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(WatchMany)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void DropListeners(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ProviderContainer container;
  std::vector<Subscription> subscriptions;
  subscriptions.reserve(static_cast<std::size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      subscriptions.push_back(container.listen(benchSourceProvider, [](const auto&, const int&) {}));
    }
    for (auto& subscription : subscriptions) subscription.reset();
    subscriptions.clear();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(DropListeners)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void DropWatchers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Made& watchers = sourceWatchers("dropWatcher", count, autoDispose);
  ProviderContainer container;
  (void)container.read(benchSourceProvider);
  std::vector<Subscription> subscriptions;
  subscriptions.reserve(static_cast<std::size_t>(count));
  for (auto _ : state) {
    for (const auto* watcher : watchers) {
      subscriptions.push_back(container.listen(*watcher, [](const auto&, const int&) {}));
    }
    for (auto& subscription : subscriptions) subscription.reset();
    subscriptions.clear();
    runTurn();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(DropWatchers)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void TearDown(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Made& watchers = sourceWatchers("tearDown", count);
  for (auto _ : state) {
    state.PauseTiming();
    auto container = std::make_unique<ProviderContainer>();
    std::vector<Subscription> subscriptions;
    for (const auto* watcher : watchers) {
      subscriptions.push_back(container->listen(*watcher, [](const auto&, const int&) {}));
    }
    state.ResumeTiming();
    container.reset();
    subscriptions.clear();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(TearDown)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// The former bookkeeping, rebuilt: a computation that watches N providers scanned the edges recorded so far
// and the previous computation's edges for every watch, and checked every previous edge against the new
// ones at the end.
struct VectorEdge {
  const void* element;
  std::uint64_t seenVersion;
  std::shared_ptr<void> selector;
};

void VectorRecordWatches(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<int> targets(static_cast<std::size_t>(count));
  std::vector<VectorEdge> previous;
  std::vector<VectorEdge> current;
  for (auto _ : state) {
    previous = std::move(current);
    current.clear();
    for (const int& target : targets) {
      const bool again = std::any_of(current.begin(), current.end(),
                                     [&](const VectorEdge& edge) { return edge.element == &target; });
      if (again) continue;
      const bool known = std::any_of(previous.begin(), previous.end(),
                                     [&](const VectorEdge& edge) { return edge.element == &target; });
      benchmark::DoNotOptimize(known);
      current.push_back({&target, 0, nullptr});
    }
    for (const VectorEdge& edge : previous) {
      const bool kept = std::any_of(current.begin(), current.end(),
                                    [&](const VectorEdge& other) { return other.element == edge.element; });
      benchmark::DoNotOptimize(kept);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(VectorRecordWatches)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Dependents (and listeners) that went were erased from a vector one by one.
void VectorDropDependents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<int> dependents(static_cast<std::size_t>(count));
  std::vector<const int*> list;
  for (auto _ : state) {
    for (const int& dependent : dependents) list.push_back(&dependent);
    for (const int& dependent : dependents) std::erase(list, &dependent);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(VectorDropDependents)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace velmora::engine
