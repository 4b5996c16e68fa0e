#include "clientcore/app/app_screens.h"

#include "clientcore/features/activity/activity_header.h"
#include "clientcore/features/activity/activity_screens.h"
#include "clientcore/features/auth/auth_screens.h"
#include "clientcore/features/billing/billing_screens.h"
#include "clientcore/features/conversations/dashboard_screens.h"
#include "clientcore/features/devices/devices_screens.h"
#include "clientcore/features/integrations/integrations_screens.h"
#include "clientcore/features/jobs/jobs_screens.h"
#include "clientcore/features/legal/legal_screens.h"
#include "clientcore/features/numbers/numbers_screens.h"
#include "clientcore/features/onboarding/onboarding_screens.h"
#include "clientcore/features/phone/phone_screens.h"
#include "clientcore/features/profile/profile_screens.h"
#include "clientcore/features/receptionist/inbound_agents_screens.h"
#include "clientcore/features/security/security_screens.h"
#include "clientcore/features/settings/settings_screens.h"
#include "clientcore/features/splash/splash_screens.h"

namespace velmora {

conversations::ConversationsHeaderFactory conversationsActivityHeader() {
  return
      [](const AppLocalizations& texts, conversations::ConversationsHeaderOptions options) -> Gtk::Widget* {
        std::vector<activity::ActivityMenuItem> menu;
        for (auto& [id, label] : options.menuItems) menu.push_back({id, label});
        return Gtk::make_managed<activity::ActivityHeader>(
            texts, activity::ActivityHeaderOptions{.view = 0,
                                                   .onSearch = std::move(options.onSearch),
                                                   .onShortcut = std::move(options.onShortcut),
                                                   .shortcutIcon = options.shortcutIcon,
                                                   .shortcutLabel = std::move(options.shortcutLabel),
                                                   .shortcutHint = std::move(options.shortcutHint),
                                                   .shortcutActive = options.shortcutActive,
                                                   .onFilter = std::move(options.onFilter),
                                                   .menuItems = std::move(menu),
                                                   .onMenuSelected = std::move(options.onMenuSelected),
                                                   .filterCount = options.filterCount,
                                                   .searchActive = options.searchActive,
                                                   .searchField = options.searchField});
      };
}

void registerFeatureScreens(ScreenRegistry& registry) {
  registerSplashScreens(registry);
  registerAuthScreens(registry);
  registerDevicesScreens(registry);
  registerSecurityScreens(registry);
  registerBillingScreens(registry);
  registerInboundAgentScreens(registry);
  registerIntegrationsScreens(registry);
  registerJobsScreens(registry);
  registerLegalScreens(registry);
  numbers::registerNumbersScreens(registry);
  registerOnboardingScreens(registry);
  registerPhoneScreens(registry);
  activity::registerActivityScreens(registry);
  conversations::registerDashboardScreens(registry, conversationsActivityHeader());
  registerProfileScreens(registry);
  registerSettingsScreens(registry);
}

}  // namespace velmora
