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
//   PlainTearDown/N   the same graph kept in plain standard containers, destroyed the same way: the baseline
//                     of TearDown, whose per-item cost grows with N only as far as the memory's does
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
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

// TearDown's graph without the container: an element per provider in a hash map keyed by the provider, its
// edge to the source (recorded on both ends, the source's side with a position index), its value and its
// listener's slot, which the subscription also holds; made in the same order and let go in the same steps
// (sorted by depth and age, edges dropped, elements disposed, the map cleared, then the subscriptions). The
// memory it touches grows with N as the container's does, so its per-item cost shows what the caches and the
// allocator add at 10,000 when the bookkeeping itself is linear.
struct PlainSlot {
  std::function<void(const int&, const int&)> call;
};
struct PlainElement {
  int depth = 0;
  std::uint64_t serial = 0;
  std::vector<std::pair<PlainElement*, std::uint64_t>> dependencies;
  std::vector<PlainElement*> dependents;
  std::unordered_map<const PlainElement*, std::size_t> positions;
  std::vector<std::shared_ptr<PlainSlot>> listeners;
  std::optional<int> value;
};

void PlainTearDown(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Made& keys = sourceWatchers("tearDown", count);
  for (auto _ : state) {
    state.PauseTiming();
    auto elements = std::make_unique<std::unordered_map<const void*, std::shared_ptr<PlainElement>>>();
    auto source = std::make_shared<PlainElement>();
    source->value = 0;
    elements->emplace(&benchSourceProvider, source);
    std::vector<std::shared_ptr<PlainSlot>> subscriptions;
    std::uint64_t serial = 0;
    for (const auto* key : keys) {
      auto element = std::make_shared<PlainElement>();
      element->depth = 1;
      element->serial = ++serial;
      element->dependencies.emplace_back(source.get(), 0);
      source->positions.emplace(element.get(), source->dependents.size());
      source->dependents.push_back(element.get());
      element->value = *source->value + 1;
      auto slot = std::make_shared<PlainSlot>(PlainSlot{[](const int&, const int&) {}});
      element->listeners.push_back(slot);
      subscriptions.push_back(std::move(slot));
      elements->emplace(key, std::move(element));
    }
    source.reset();
    state.ResumeTiming();
    struct Place {
      int depth;
      std::uint64_t serial;
      PlainElement* element;
    };
    std::vector<Place> order;
    order.reserve(elements->size());
    for (auto& entry : *elements)
      order.push_back({entry.second->depth, entry.second->serial, entry.second.get()});
    std::sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
      return a.depth != b.depth ? a.depth > b.depth : a.serial > b.serial;
    });
    for (const Place& place : order) {
      place.element->dependencies.clear();
      place.element->dependents.clear();
      place.element->positions.clear();
    }
    for (const Place& place : order) {
      place.element->listeners.clear();
      place.element->value.reset();
    }
    order.clear();
    elements.reset();
    subscriptions.clear();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PlainTearDown)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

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
