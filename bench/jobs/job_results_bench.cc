// The overview of a call task with 10,000 recipients (outcomes, why calls failed, two collected values each)
// as the job page shows it on every rebuild: a poll that brings the same task back, a filter chip, a
// recipient opened. *ComputedOnce is the page's way (JobResultsCache: the overview is computed for the
// loaded task and reused until the task changes) and then shown; *RecomputedEachRebuild computes it again on
// every rebuild before showing it (the baseline). One iteration is one rebuild.
//
//   build-rel/bench/bench_job_results
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/features/jobs/state/job_results.h"

namespace {

using nlohmann::json;
using velmora::JobResponse;
using velmora::jobs::JobResultsCache;
using velmora::jobs::JobResultsOverview;

constexpr int kTargets = 10000;

const velmora::AppLocalizations& texts() {
  static const std::unique_ptr<velmora::AppLocalizations> en =
      velmora::i18n::lookupAppLocalizations(velmora::i18n::parseLocaleTag("en"));
  return *en;
}

const JobResponse& largeJob() {
  static const JobResponse job = [] {
    const char* outcomes[] = {"booked", "callback_requested", "not_interested", "voicemail"};
    const char* slots[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const char* failures[] = {"no_answer", "busy", "call_rejected", "timeout"};
    json targets = json::array();
    for (int i = 0; i < kTargets; ++i) {
      json one{{"target_id", "t" + std::to_string(i)},
               {"phone", "+1415555" + std::to_string(1000000 + i).substr(1)},
               {"name", "Recipient " + std::to_string(i)}};
      if (i % 10 == 9) {
        one["status"] = "failed";
        one["attempts"] = json::array({{{"attempt_number", 1},
                                        {"started_at", 1700000000 + i},
                                        {"disposition", "failed"},
                                        {"failure_code", failures[i % 4]}}});
      } else {
        one["status"] = "completed";
        one["result"] = {{"outcome", outcomes[i % 4]},
                         {"collected_data", {{"preferred_slot", slots[i % 6]}, {"confirmed", i % 3 != 0}}}};
      }
      targets.push_back(std::move(one));
    }
    json body{{"job_id", "job_bench"}, {"job_type", "parallel_batch"}, {"status", "completed"},
              {"targets", targets},    {"created_at", 1700000000},     {"updated_at", 1700003600}};
    return JobResponse::fromJson(velmora::engine::JsonReader(body));
  }();
  return job;
}

// What the overview shows: a label and a count per row of each block.
std::size_t show(const JobResultsOverview& overview) {
  std::size_t shown = 0;
  const auto rows = [&](const std::vector<JobResultsOverview::Count>& counts) {
    for (const JobResultsOverview::Count& row : counts)
      shown += (row.label + " " + std::to_string(row.count)).size();
  };
  rows(overview.outcomes);
  rows(overview.failures);
  for (const JobResultsOverview::Collected& field : overview.collected) rows(field.values);
  return shown;
}

void BM_OverviewComputedOnce(benchmark::State& state) {
  const JobResponse& job = largeJob();
  JobResultsCache cache;
  for (auto _ : state) benchmark::DoNotOptimize(show(cache.get(texts(), job, "en")));
  state.counters["targets"] = kTargets;
  state.counters["computations"] = static_cast<double>(cache.computations());
}

void BM_OverviewRecomputedEachRebuild(benchmark::State& state) {
  const JobResponse& job = largeJob();
  std::int64_t computations = 0;
  for (auto _ : state) {
    const JobResultsOverview overview = velmora::jobs::aggregateJobResults(texts(), job, "en");
    ++computations;
    benchmark::DoNotOptimize(show(overview));
  }
  state.counters["targets"] = kTargets;
  state.counters["computations"] = static_cast<double>(computations);
}

}  // namespace

BENCHMARK(BM_OverviewComputedOnce);
BENCHMARK(BM_OverviewRecomputedEachRebuild);
