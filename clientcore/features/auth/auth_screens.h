#pragma once

// The sign-in screens, registered with the route table: sign-in, sign-up, e-mail verification, the password
// reset and its request, the second factor and the new-device check.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::auth {

void registerAuthScreens(ScreenRegistry& registry);

}  // namespace velmora::auth
