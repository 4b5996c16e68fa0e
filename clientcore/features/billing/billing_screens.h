#pragma once

// The billing screens of the route table: the billing screen ("/settings/billing").

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora {

void registerBillingScreens(ScreenRegistry& registry);

}  // namespace velmora
