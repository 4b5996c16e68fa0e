// The recipients filter of the job detail: which statuses each filter lists (unknown statuses and filters
// fall back to listing under "all" only), the chip counts, and positions that stay those of the job's list.

#include "clientcore/features/jobs/state/job_target_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::jobs {
namespace {

JobTarget targetIn(const std::string& status) {
  JobTarget target;
  target.targetId = "t-" + status;
  target.phone = "+14155550100";
  target.status = status;
  return target;
}

TEST(JobTargetFilter, WhichStatusesEachFilterLists) {
  struct Row {
    const char* status;
    bool success;
    bool failed;
    bool pending;
  };
  const Row rows[] = {
      {"completed", true, false, false},
      {"failed", false, true, false},
      {"pending", false, false, true},
      {"queued", false, false, true},
      {"in_progress", false, false, true},
      {"skipped", false, false, false},
      {"cancelled", false, false, false},
      {"voicemail", false, false, false},
      {"", false, false, false},
      // Exact comparison: the service's own spelling only.
      {"Completed", false, false, false},
  };
  for (const Row& row : rows) {
    const JobTarget target = targetIn(row.status);
    EXPECT_TRUE(matchesTargetFilter(target_filter::all, target)) << row.status;
    EXPECT_EQ(matchesTargetFilter(target_filter::success, target), row.success) << row.status;
    EXPECT_EQ(matchesTargetFilter(target_filter::failed, target), row.failed) << row.status;
    EXPECT_EQ(matchesTargetFilter(target_filter::pending, target), row.pending) << row.status;
    // A filter name the page does not know lists everything.
    EXPECT_TRUE(matchesTargetFilter("booked", target)) << row.status;
  }
}

TEST(JobTargetFilter, CountsAndPositionsAreThoseOfTheJobsList) {
  JobResponse job;
  job.jobId = "J-1";
  for (const char* status :
       {"queued", "failed", "completed", "skipped", "in_progress", "failed", "cancelled"})
    job.targets.push_back(targetIn(status));
  struct Row {
    std::string_view filter;
    std::vector<std::size_t> positions;
  };
  const Row rows[] = {
      {target_filter::all, {0, 1, 2, 3, 4, 5, 6}},
      {target_filter::success, {2}},
      {target_filter::failed, {1, 5}},
      {target_filter::pending, {0, 4}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(filteredTargetPositions(job, row.filter), row.positions) << row.filter;
    EXPECT_EQ(targetFilterCount(row.filter, job), static_cast<std::int64_t>(row.positions.size()))
        << row.filter;
  }
  EXPECT_EQ(kTargetFilters.front(), target_filter::all);
  EXPECT_TRUE(filteredTargetPositions(JobResponse{}, target_filter::failed).empty());
}

}  // namespace
}  // namespace velmora::jobs
