#include "clientcore/app/app_screens.h"

#include "clientcore/features/actions/actions_hooks.h"
#include "clientcore/features/actions/actions_screens.h"
#include "clientcore/features/auth/auth_screens.h"
#include "clientcore/features/billing/billing_screens.h"
#include "clientcore/features/calendar/calendar_hooks.h"
#include "clientcore/features/calendar/calendar_screens.h"
#include "clientcore/features/conversations/conversations_screens.h"
#include "clientcore/features/devices/devices_screens.h"
#include "clientcore/features/integrations/integrations_screens.h"
#include "clientcore/features/jobs/jobs_screens.h"
#include "clientcore/features/legal/legal_screens.h"
#include "clientcore/features/numbers/numbers_screens.h"
#include "clientcore/features/onboarding/onboarding_screens.h"
#include "clientcore/features/phone/phone_screens.h"
#include "clientcore/features/profile/profile_screens.h"
#include "clientcore/features/receptionist/receptionist_screens.h"
#include "clientcore/features/security/security_screens.h"
#include "clientcore/features/settings/settings_screens.h"
#include "clientcore/features/splash/splash_screens.h"

namespace velmora {

widgets::ActionItemViews featureActionItemViews(widgets::ContainerOf container) {
  return calendar::withEventViews(actions::actionItemViews(container), container);
}

void registerFeatureScreens(ScreenRegistry& registry) {
  splash::registerSplashScreens(registry);
  auth::registerAuthScreens(registry);
  devices::registerDevicesScreens(registry);
  security::registerSecurityScreens(registry);
  billing::registerBillingScreens(registry);
  receptionist::registerReceptionistScreens(registry);
  integrations::registerIntegrationsScreens(registry);
  jobs::registerJobsScreens(registry);
  legal::registerLegalScreens(registry);
  numbers::registerNumbersScreens(registry);
  onboarding::registerOnboardingScreens(registry);
  phone::registerPhoneScreens(registry);
  actions::registerActionsScreens(registry);
  calendar::registerCalendarScreens(registry);
  conversations::registerConversationsScreens(registry);
  profile::registerProfileScreens(registry);
  settings::registerSettingsScreens(registry);
}

}  // namespace velmora
