#pragma once

// How many jobs queued on any BackgroundQueue of the process have a completion the main context has not
// taken yet: work whose outcome is still to come (a test's fake clock waits for it before it lets time pass).

#include <cstddef>

namespace velmora::engine {

std::size_t backgroundJobsUnderway();

}  // namespace velmora::engine
