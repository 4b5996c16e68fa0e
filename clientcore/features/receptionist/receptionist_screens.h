#pragma once

// The AI receptionist screens, registered with the route table.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::receptionist {

void registerReceptionistScreens(ScreenRegistry& registry);

}  // namespace velmora::receptionist
