#pragma once

// The start-up screen, registered with the route table.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::splash {

void registerSplashScreens(ScreenRegistry& registry);

}  // namespace velmora::splash
