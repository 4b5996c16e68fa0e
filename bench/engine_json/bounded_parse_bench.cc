// The bounded JSON reader against a plain nlohmann parse of the same text: an answer holding a list of 1k,
// 10k and 100k rows shaped like call-history rows (about 270 bytes each, so 100k rows come to some 27 MB,
// under the body cap). The goal is the bounded read within 1.5 times the plain parse at every size, that is,
// a cost linear in the length of the text.
//
//   build-rel/bench/bench_engine_json --benchmark_filter=100000
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/json/bounded_parse.h"

namespace {

std::string answerOf(std::int64_t rows) {
  std::string text = R"({"total":)" + std::to_string(rows) + R"(,"items":[)";
  for (std::int64_t i = 0; i < rows; ++i) {
    if (i > 0) text += ',';
    text += R"({"call_id":"CA)" + std::to_string(100000000 + i) +
            R"(","from":"+14155550134","to":"+442079460958","direction":"outbound","status":"completed",)"
            R"("duration_seconds":)" +
            std::to_string(i % 600) + R"(,"started_at":"2026-12-29T07:22:39Z","cost":{"amount_minor":)" +
            std::to_string(i % 97) +
            R"(,"currency":"USD"},"tags":["ai","follow-up"],"recording":null,"summary":"Booked a table"})";
  }
  text += "]}";
  return text;
}

void plainParse(benchmark::State& state) {
  const std::string text = answerOf(state.range(0));
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void boundedParse(benchmark::State& state) {
  const std::string text = answerOf(state.range(0));
  for (auto _ : state) {
    velmora::engine::BoundedJson<> read = velmora::engine::parseJsonWithin(text, 256);
    benchmark::DoNotOptimize(read);
    if (read.outcome != velmora::engine::JsonParseOutcome::parsed) state.SkipWithError("not parsed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(plainParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(boundedParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
