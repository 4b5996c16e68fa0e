#pragma once

// The legal screens, registered with the route table by name: the mandatory consent gate.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::legal {

void registerLegalScreens(ScreenRegistry& registry);

}  // namespace velmora::legal
