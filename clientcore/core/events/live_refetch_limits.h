#pragma once

// How often live events may make a refetch run: at most once a second per key. A flood of events then costs
// one request per key and second, and the last event of a burst is still followed by a refetch.

#include <chrono>

#include "engine/async/coalescing_refresh.h"

namespace velmora::live {

inline constexpr engine::CoalescingLimits kLiveRefetchLimits{.minInterval = std::chrono::seconds(1)};

}  // namespace velmora::live
