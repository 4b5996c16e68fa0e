#pragma once

// The number shop's screens, registered with the route table: the number search and order page and the
// regulatory requirements page of a country.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora {

void registerNumberOrderScreens(ScreenRegistry& registry);

}  // namespace velmora
