#pragma once

// The profile screen's registration: "/profile" shows ProfileScreen, which hosts the numbers sections, the
// usage history and the billing feature's plan page (screens::profilePlanTab, when it is registered).

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora {

void registerProfileScreens(ScreenRegistry& registry);

}  // namespace velmora
