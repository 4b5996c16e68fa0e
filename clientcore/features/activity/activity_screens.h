#pragma once

// The Activity tab's views, registered with the route table, which hands them to the tab host
// (ActivityScreen) by their keys: screens::dashboard, screens::actions and screens::calendar.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::activity {

void registerActivityScreens(ScreenRegistry& registry);

}  // namespace velmora::activity
