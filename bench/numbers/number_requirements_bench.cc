// Typing a value into a text requirement: every keystroke checks the whole text so far against the
// requirement's service pattern. *Kept checks with the pattern compiled once when the requirement was read
// (what the requirements screen does); *PerCheck compiles the same pattern for every check (the baseline).
// Each iteration types one value of `range(0)` characters, one check per character.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/features/numbers/state/number_requirements_list.h"
#include "clientcore/features/numbers/state/number_requirements_pattern.h"

namespace {

using velmora::numbers::NumberRequirement;
using velmora::numbers::RequirementPattern;

// A tax number rule as carriers give them: a country prefix, then digits and optional groups.
constexpr char kPattern[] = "^(DE|AT)[0-9]{3}( ?[0-9]{3}){2}$";

std::string typed(std::size_t length) {
  std::string value = "DE";
  while (value.size() < length) value += static_cast<char>('0' + value.size() % 10);
  return value;
}

NumberRequirement requirement() {
  return NumberRequirement::fromJson(
      {{"id", "rq_tax"}, {"name", "Tax number"}, {"acceptance_criteria", {{"regex", kPattern}}}});
}

void BM_KeystrokesKept(benchmark::State& state) {
  const NumberRequirement kept = requirement();
  const std::string value = typed(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (std::size_t end = 1; end <= value.size(); ++end) {
      benchmark::DoNotOptimize(kept.acceptsText(std::string_view(value).substr(0, end)));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KeystrokesPerCheck(benchmark::State& state) {
  const std::string value = typed(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (std::size_t end = 1; end <= value.size(); ++end) {
      const auto pattern = RequirementPattern::compile(kPattern);
      benchmark::DoNotOptimize(pattern->satisfiedBy(std::string_view(value).substr(0, end)));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_KeystrokesKept)->Arg(12)->Arg(64);
BENCHMARK(BM_KeystrokesPerCheck)->Arg(12)->Arg(64);

}  // namespace
