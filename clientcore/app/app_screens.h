#pragma once

// The screens of each area of the app, added to the route table's builders under the names the route table
// gives them ("LoginScreen", "SecurityHubScreen", ...). A builder reads what it needs from the process's
// providers when its route is built; app_runtime.cc calls every add function once at start.

#include <memory>

#include "clientcore/app/app_router.h"
#include "engine/platform/preferences.h"
#include "engine/state/provider_container.h"

namespace velmora {

struct AppScreenContext {
  engine::ProviderContainer& container;
  std::shared_ptr<engine::platform::Preferences> preferences;
};

// Sign-in, sign-up, verification, password reset, second factor, new device and device limit.
void addSignInScreens(AppScreenBuilders& screens, const AppScreenContext& context);
// The security hub and activity, two-factor settings, passkeys, password and e-mail change, account deletion
// and restore, signed-in devices.
void addSecurityScreens(AppScreenBuilders& screens, const AppScreenContext& context);

}  // namespace velmora
