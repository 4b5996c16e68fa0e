#pragma once

// The calling jobs' screens on the route table: the jobs home, the job detail, the blocked numbers, the
// job templates and the template editor.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::jobs {

void registerJobsScreens(ScreenRegistry& registry);

}  // namespace velmora::jobs
