// The provider container under load: how long one change takes to reach what depends on it.
//
//   FanOut/N       one source watched by N providers, each listened to: a change recomputes all N
//   Listeners/N    one source with N listeners: a change is delivered N times
//   Chain/N        a chain of N providers, each watching the one before, listened at the end
//   Diamond/N      N middle providers between one source and one sink that watches them all
//
// Every iteration makes one change and runs the turn of the main loop that delivers it.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/state/providers.h"

namespace velmora::engine {
namespace {

inline const StateProvider<int> benchSourceProvider{"benchSourceProvider", 0};

void runTurn() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

void change(ProviderContainer& container, int value) {
  container.read(benchSourceProvider.notifier()).set(value);
  runTurn();
}

// Providers made at run time for a size chosen by the benchmark; kept for the program's life, as declarations
// are.
std::deque<Provider<int>>& madeProviders() {
  static std::deque<Provider<int>> providers;
  return providers;
}

void FanOut(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<const Provider<int>*> watchers;
  for (int i = 0; i < count; ++i) {
    watchers.push_back(&madeProviders().emplace_back(
        "fanOut" + std::to_string(i), [i](Ref& ref) { return ref.watch(benchSourceProvider) + i; }));
  }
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
BENCHMARK(FanOut)->Arg(10)->Arg(100)->Arg(1000);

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
BENCHMARK(Listeners)->Arg(1000);

void Chain(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  const ProviderOf<int>* previous = &benchSourceProvider;
  for (int i = 0; i < length; ++i) {
    previous = &madeProviders().emplace_back("chain" + std::to_string(i),
                                             [previous](Ref& ref) { return ref.watch(*previous) + 1; });
  }
  ProviderContainer container;
  Subscription end = container.listen(*previous, [](const auto&, const int&) {});
  int value = 0;
  for (auto _ : state) change(container, ++value);
  state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(Chain)->Arg(10)->Arg(100);

void Diamond(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  auto middles = std::make_shared<std::vector<const Provider<int>*>>();
  for (int i = 0; i < width; ++i) {
    middles->push_back(&madeProviders().emplace_back(
        "middle" + std::to_string(i), [i](Ref& ref) { return ref.watch(benchSourceProvider) * i; }));
  }
  const Provider<int>& sink = madeProviders().emplace_back("sink", [middles](Ref& ref) {
    int sum = 0;
    for (const auto* middle : *middles) sum += ref.watch(*middle);
    return sum;
  });
  ProviderContainer container;
  Subscription end = container.listen(sink, [](const auto&, const int&) {});
  int value = 0;
  for (auto _ : state) change(container, ++value);
  state.SetItemsProcessed(state.iterations() * (width + 1));
}
BENCHMARK(Diamond)->Arg(10)->Arg(100);

}  // namespace
}  // namespace velmora::engine
