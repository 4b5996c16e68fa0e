#pragma once

// The calling jobs' screens on the route table: the jobs home, the job detail and the blocked numbers.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora {

void registerJobsScreens(ScreenRegistry& registry);

}  // namespace velmora
