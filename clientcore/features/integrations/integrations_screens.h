#pragma once

// The integrations screens, registered with the route table: the integrations screen, the MCP marketplace,
// the developer screen and the new API key screen.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::integrations {

void registerIntegrationsScreens(ScreenRegistry& registry);

}  // namespace velmora::integrations
