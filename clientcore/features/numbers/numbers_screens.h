#pragma once

// The numbers feature's screens, registered with the route table: the number search and order page, the
// regulatory requirements page of a country, and the two sections the profile screen shows of the numbers
// (screens::registeredNumbersSection and screens::aiNumbersSection, built for the profile's page: a
// restore that needs a rental slot goes to the number plans of the plan tab).

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::numbers {

void registerNumbersScreens(ScreenRegistry& registry);

}  // namespace velmora::numbers
