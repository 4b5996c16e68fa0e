#pragma once

// Which recipients of a call task the detail page lists: every one ("all"), those whose call succeeded
// ("success", status completed), those that failed ("failed") and those still waiting for or in their call
// ("pending": pending, queued or calling). Skipped and cancelled recipients, and statuses the client does
// not know, are listed only under "all", as is every recipient under a filter name it does not know.
// Positions are those of the job's own list (what the retry and reschedule requests name), never those of
// the filtered list.
//
//   for (std::size_t position : filteredTargetPositions(job, "failed")) ...

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "clientcore/core/models/jobs/job_response.h"

namespace velmora::jobs {

namespace target_filter {
inline constexpr std::string_view all = "all";
inline constexpr std::string_view success = "success";
inline constexpr std::string_view failed = "failed";
inline constexpr std::string_view pending = "pending";
}  // namespace target_filter

// The filters of the chips, in their order.
inline constexpr std::array<std::string_view, 4> kTargetFilters{
    target_filter::all, target_filter::success, target_filter::failed, target_filter::pending};

// The chips show from this many recipients on; below it the filter still applies.
inline constexpr std::size_t kTargetFilterChipsFrom = 3;

bool matchesTargetFilter(std::string_view filter, const JobTarget& target);
// How many of the job's recipients the filter lists.
std::int64_t targetFilterCount(std::string_view filter, const JobResponse& job);
// The positions in the job's list of the recipients the filter lists, in list order.
std::vector<std::size_t> filteredTargetPositions(const JobResponse& job, std::string_view filter);

}  // namespace velmora::jobs
