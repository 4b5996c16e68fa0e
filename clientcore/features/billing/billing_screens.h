#pragma once

// The billing screens of the route table: the billing screen ("/settings/billing") and the plan tab, the
// page of the profile screen's tab 1 (screens::profilePlanTab).

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::billing {

void registerBillingScreens(ScreenRegistry& registry);

}  // namespace velmora::billing
