#pragma once

// The platform services that the application brings itself rather than a plugin: desktop notifications on the
// session bus's notification server, connectivity from GIO's network monitor and sound through GStreamer.
// Start-up puts them into the platform services table beside the plugins' services, before anything asks
// for them.

#include "engine/platform/platform_services.h"

namespace velmora {

void provideDesktopPlatformServices(engine::PlatformServices& services);

}  // namespace velmora
