#pragma once

// Every feature's screens, registered with the route table: each feature adds its own through one function of
// its own; the start-up calls this once, with the process's providers.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora {

void registerFeatureScreens(ScreenRegistry& registry);

}  // namespace velmora
