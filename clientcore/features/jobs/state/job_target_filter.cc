/*
 * Tests recipients against a filter name, with the count and the positions both built on
 * matchesTargetFilter so that they agree for the same job.
 */
#include "clientcore/features/jobs/state/job_target_filter.h"

namespace velmora::jobs {

bool matchesTargetFilter(std::string_view filter, const JobTarget& target) {
  if (filter == target_filter::success) return target.isCompleted();
  if (filter == target_filter::failed) return target.isFailed();
  if (filter == target_filter::pending)
    return target.isPending() || target.isQueued() || target.isInProgress();
  return true;
}

std::int64_t targetFilterCount(std::string_view filter, const JobResponse& job) {
  std::int64_t count = 0;
  for (const JobTarget& target : job.targets) count += matchesTargetFilter(filter, target) ? 1 : 0;
  return count;
}

// The result indexes job.targets as it is now, so it must be rebuilt when that list changes. No
// match gives an empty vector.
std::vector<std::size_t> filteredTargetPositions(const JobResponse& job, std::string_view filter) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < job.targets.size(); ++i) {
    if (matchesTargetFilter(filter, job.targets[i])) positions.push_back(i);
  }
  return positions;
}

}  // namespace velmora::jobs
