#pragma once

// The security screens, registered with the route table: the security hub and its activity, the two-factor
// settings and their setup, passkeys, the password and e-mail changes, account deletion and restore, and the
// signed-in devices.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::security {

void registerSecurityScreens(ScreenRegistry& registry);

}  // namespace velmora::security
