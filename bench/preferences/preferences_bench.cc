// The main loop's time for one preferences setter on a store of realistic size, in one run: the old shape,
// where the setter returned only once its write (lock, re-read, merge, temporary file, fsync, rename) was
// done, so the main loop was blocked for all of it; and the store as it is, where the setter changes memory
// and queues the write, and the main loop later takes the merged file over.
//
// "loop_busy_us" is the main loop's busy time per setter, taking-over included. The benchmark time of
// SetterQueued is the setter call alone.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <chrono>
#include <string>

#include "bench/support/main_loop_meter.h"
#include "clientcore/core/utils/temporary_folder.h"
#include "engine/async/spawn.h"
#include "engine/platform/json_preferences.h"

namespace {

using velmora::bench::MainLoopMeter;
using velmora::bench::seconds;
using velmora::engine::platform::JsonPreferences;
using Clock = std::chrono::steady_clock;

std::string benchFolder() {
  const char* base = g_getenv("VELMORA_BENCH_TMP");
  return base && *base ? base : g_get_tmp_dir();
}

// About what the application keeps: a few dozen flags, numbers and texts, and two lists.
void fill(JsonPreferences& preferences) {
  for (int i = 0; i < 20; ++i) preferences.setBool("flag_" + std::to_string(i), i % 2 == 0);
  for (int i = 0; i < 10; ++i) preferences.setInt("count_" + std::to_string(i), i * 1000);
  for (int i = 0; i < 10; ++i) preferences.setString("text_" + std::to_string(i), std::string(40, 't'));
  preferences.setStringList("recent_numbers", std::vector<std::string>(20, "+4915112345678"));
  preferences.setStringList("dismissed_hints", std::vector<std::string>(10, "hint.identifier.name"));
}

// Waits on the main loop until everything set so far is saved; returns the loop's busy time meanwhile.
Clock::duration flush(JsonPreferences& preferences, MainLoopMeter& meter) {
  bool done = false;
  velmora::engine::spawn(
      [](JsonPreferences& p, bool& finished) -> velmora::engine::Task<void> {
        (void)co_await p.flush();
        finished = true;
      }(preferences, done),
      "bench");
  return meter.runUntil([&] { return done; });
}

// The old shape, where the setter wrote before it returned: here the setter and then the wait for its write,
// all of it counted as the loop's busy time.
void SetterWithItsWriteOnTheLoop(benchmark::State& state) {
  velmora::utils::TemporaryFolder folder(benchFolder(), "velmora-bench-");
  JsonPreferences preferences(folder.path());
  fill(preferences);
  MainLoopMeter meter;
  (void)flush(preferences, meter);
  std::int64_t n = 0;
  Clock::duration blocked{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    preferences.setInt("count_0", n++);
    (void)flush(preferences, meter);
    blocked += Clock::now() - start;
  }
  state.counters["loop_busy_us"] = benchmark::Counter(seconds(blocked) * 1e6 / static_cast<double>(n));
}

// The store: the setter returns at once; its write comes back later and is taken over by the loop.
void SetterQueued(benchmark::State& state) {
  velmora::utils::TemporaryFolder folder(benchFolder(), "velmora-bench-");
  JsonPreferences preferences(folder.path());
  fill(preferences);
  MainLoopMeter meter;
  (void)flush(preferences, meter);
  std::int64_t n = 0;
  Clock::duration setters{};
  Clock::duration takeOver{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    preferences.setInt("count_0", n++);
    const Clock::duration setter = Clock::now() - start;
    setters += setter;
    state.SetIterationTime(seconds(setter));
    takeOver += flush(preferences, meter);
  }
  state.counters["loop_busy_us"] =
      benchmark::Counter(seconds(setters + takeOver) * 1e6 / static_cast<double>(n));
}

BENCHMARK(SetterWithItsWriteOnTheLoop)->UseRealTime();
BENCHMARK(SetterQueued)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
