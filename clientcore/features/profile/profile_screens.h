#pragma once

// The profile screen's registration: "/profile" shows ProfileScreen, which hosts the usage history, the
// numbers feature's sections (screens::registeredNumbersSection, screens::aiNumbersSection) and the billing
// feature's plan page (screens::profilePlanTab), each of those when it is registered.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::profile {

void registerProfileScreens(ScreenRegistry& registry);

}  // namespace velmora::profile
