#pragma once

// The plan tab's registration: the page of the profile screen's tab 1 (screens::profilePlanTab), which the
// profile location shows for "/profile?tab=1".

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora {

void registerPlanTabScreens(ScreenRegistry& registry);

}  // namespace velmora
