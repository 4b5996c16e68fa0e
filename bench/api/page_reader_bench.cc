// The main loop while a list answer of 100,000 items (VELMORA_BENCH_ITEMS for another count) becomes its
// records: the call history's page through the page reader (the items read up to the page bound, on the
// page readers' worker, the document freed there), beside the former shape in the same run (every item read
// into a record on the main loop from a copy of the answer, then the answer freed there). The answer is
// parsed before each run, as the HTTP client parses it off the main loop. Figures: "stall_ms", the longest
// time the main loop did not turn (a 1 ms timer measures the gaps), and the real time to the records.
//
//   build-rel/bench/bench_page_reader --benchmark_repetitions=5
//
// What to look for: the page reader's longest stall (goal: under 100 ms) beside the former one.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bench/support/stall_meter.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/json/page_reader.h"
#include "clientcore/features/phone/records/call_history_item.h"
#include "engine/async/spawn.h"

namespace {

using namespace velmora;

const std::size_t kItems = [] {
  const char* count = std::getenv("VELMORA_BENCH_ITEMS");
  const long value = count ? std::strtol(count, nullptr, 10) : 100000;
  return static_cast<std::size_t>(value > 0 && value <= 10'000'000 ? value : 100000);
}();

const utils::UtcInstant kNow{std::chrono::seconds(1'800'000'000)};

engine::http::HttpResponse answer() {
  nlohmann::json items = nlohmann::json::array();
  for (std::size_t i = 0; i < kItems; ++i) {
    items.push_back({{"call_session_id", "c" + std::to_string(i)},
                     {"from_phone", "+14155550123"},
                     {"to_phone", "+14155550199"},
                     {"direction", "outbound"},
                     {"status", "completed"},
                     {"duration_seconds", 61},
                     {"created_at", "2026-12-01T10:00:00Z"}});
  }
  engine::http::HttpResponse response;
  response.statusCode = 200;
  response.data = nlohmann::json{{"items", std::move(items)}, {"nextCursor", "n2"}};
  return response;
}

using bench::StallMeter;

void PageReader(benchmark::State& state) {
  double stall = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::http::HttpResponse response = answer();
    state.ResumeTiming();
    StallMeter meter;
    bool done = false;
    engine::spawn(
        [](engine::http::HttpResponse response, bool& done, std::size_t& records) -> engine::Task<void> {
          engine::Task<engine::Page<phone::CallHistoryItem, std::string>> reading = readPageAnswer(
              std::move(response), PageShape::object,
              [](const nlohmann::json& body) { return phone::callHistoryPageFromJson(body, kNow); });
          records = (co_await std::move(reading)).items.size();
          done = true;
        }(std::move(response), done, records),
        "bench");
    while (!done) g_main_context_iteration(nullptr, TRUE);
    meter.stop();
    stall = std::max(stall, meter.ms());
  }
  state.counters["stall_ms"] = stall;
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(PageReader)->Unit(benchmark::kMillisecond)->UseRealTime();

// The former shape: the answer copied and every item read on the main loop, the answer freed there too.
void OnTheMainLoop(benchmark::State& state) {
  double stall = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto response = std::make_optional(answer());
    state.ResumeTiming();
    StallMeter meter;
    bool done = false;
    std::pair<std::optional<engine::http::HttpResponse>*, bool*> args{&response, &done};
    g_idle_add(
        +[](gpointer data) -> gboolean {
          auto* args = static_cast<std::pair<std::optional<engine::http::HttpResponse>*, bool*>*>(data);
          const nlohmann::json body = ApiClient::object(**args->first);
          std::size_t n = 0;
          for (const nlohmann::json& item : body["items"]) {
            (void)phone::CallHistoryItem::fromJson(item, kNow);
            ++n;
          }
          args->first->reset();
          *args->second = n > 0;
          return G_SOURCE_REMOVE;
        },
        &args);
    while (!done) g_main_context_iteration(nullptr, TRUE);
    meter.stop();
    records = kItems;
    stall = std::max(stall, meter.ms());
  }
  state.counters["stall_ms"] = stall;
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(OnTheMainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
