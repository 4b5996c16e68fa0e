#pragma once

// The device limit's screen, registered with the route table: the signed-in devices to remove one of when the
// account has reached its limit.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::devices {

void registerDevicesScreens(ScreenRegistry& registry);

}  // namespace velmora::devices
