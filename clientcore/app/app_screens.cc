#include "clientcore/app/app_screens.h"

#include "clientcore/features/activity/activity_screens.h"
#include "clientcore/features/auth/auth_screens.h"
#include "clientcore/features/billing/billing_screens.h"
#include "clientcore/features/billing/plan_tab_screens.h"
#include "clientcore/features/devices/devices_screens.h"
#include "clientcore/features/inbound_agents/inbound_agents_screens.h"
#include "clientcore/features/onboarding/onboarding_screens.h"
#include "clientcore/features/phone/phone_screens.h"
#include "clientcore/features/profile/number_order_screens.h"
#include "clientcore/features/profile/registered_numbers_screens.h"
#include "clientcore/features/security/security_screens.h"
#include "clientcore/features/splash/splash_screens.h"

namespace velmora {

void registerFeatureScreens(ScreenRegistry& registry) {
  registerSplashScreens(registry);
  registerAuthScreens(registry);
  registerDevicesScreens(registry);
  registerSecurityScreens(registry);
  registerBillingScreens(registry);
  registerInboundAgentScreens(registry);
  registerNumberOrderScreens(registry);
  registerOnboardingScreens(registry);
  registerPhoneScreens(registry);
  activity::registerActivityScreens(registry);
  registerNumbersSectionsScreens(registry);
  registerPlanTabScreens(registry);
}

}  // namespace velmora
