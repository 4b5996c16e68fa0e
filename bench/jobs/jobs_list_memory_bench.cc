// The jobs list's memory: the heap a JobsListState holds for a list of 1,000 call tasks
// (VELMORA_BENCH_JOBS for another size) read from the service's summary page the way the list reads it
// (jobSummariesOf), beside the same state for an empty list and for one first page of 50 rows in the same
// run, and beside keeping the page's JSON itself. Prints the bytes held and the bytes per row.
//
//   build-rel/bench/bench_jobs_list_memory
//   VELMORA_BENCH_JOBS=10000 build-rel/bench/bench_jobs_list_memory
//
// What to look for: the bytes per row stay flat as the list grows (a row holds its id, status, objective,
// two times and two counts), and well under what the answer's JSON takes.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/features/jobs/api/jobs_requests.h"
#include "clientcore/features/jobs/state/jobs_list_notifier.h"

namespace {

using nlohmann::json;
using velmora::jobs::JobsListEntry;
using velmora::jobs::JobsListState;

const int kJobs = [] {
  const char* count = std::getenv("VELMORA_BENCH_JOBS");
  const long value = count ? std::strtol(count, nullptr, 10) : 1000;
  return static_cast<int>(value > 0 && value <= 1000000 ? value : 1000);
}();

std::size_t heapInUse() { return mallinfo2().uordblks; }

json summaryPage(int rows) {
  const char* statuses[] = {"scheduled", "queued", "in_progress", "paused", "completed", "failed"};
  json jobs = json::array();
  for (int i = 0; i < rows; ++i) {
    jobs.push_back(
        {{"job_id", "job_" + std::to_string(100000 + i)},
         {"status", statuses[i % 6]},
         {"objective", "Confirm next week's appointment with the clients of list " + std::to_string(i)},
         {"created_at", 1700000000 + i * 60},
         {"updated_at", 1700000000 + i * 60 + 30},
         {"total_targets", 25 + i % 50},
         {"finished_targets", i % 25}});
  }
  return {{"jobs", jobs}};
}

struct Reading {
  std::size_t rows = 0;
  std::size_t stateBytes = 0;
  std::size_t jsonBytes = 0;
};

Reading measure(int rows) {
  Reading reading;
  const std::size_t before = heapInUse();
  std::unique_ptr<json> page = std::make_unique<json>(summaryPage(rows));
  reading.jsonBytes = heapInUse() - before;
  const std::size_t withPage = heapInUse();
  auto state = std::make_unique<JobsListState>();
  state->entries.push_back({std::nullopt, JobsListEntry{.jobs = velmora::jobs::jobSummariesOf(*page)}});
  reading.stateBytes = heapInUse() - withPage;
  reading.rows = state->entries.front().second.jobs->size();
  return reading;
}

}  // namespace

int main(int, char** argv) {
  // Freed blocks kept in the allocator's per-thread cache count as in use; without the cache the readings
  // count only what is held.
  if (!std::getenv("GLIBC_TUNABLES")) {
    setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
    execv("/proc/self/exe", argv);
  }
  // A first reading warms the allocator and the catalogs, so that the readings below count only the rows.
  (void)measure(10);
  std::printf("%-28s %8s %14s %12s %14s\n", "list", "rows", "state bytes", "per row", "JSON bytes");
  const Reading empty = measure(0);
  for (const auto& [name, rows] :
       {std::pair<const char*, int>{"empty (baseline)", 0},
        {"first page", static_cast<int>(velmora::jobs::JobsListNotifier::kPageSize)},
        {"all jobs", kJobs}}) {
    const Reading r = measure(rows);
    const std::size_t held = r.stateBytes > empty.stateBytes ? r.stateBytes - empty.stateBytes : 0;
    std::printf("%-28s %8zu %14zu %12.0f %14zu\n", name, r.rows, r.stateBytes,
                r.rows ? static_cast<double>(held) / static_cast<double>(r.rows) : 0.0, r.jsonBytes);
  }
  return 0;
}
