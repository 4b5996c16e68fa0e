#pragma once

// The settings pages, registered with the route table: the settings hub, the app language, the notification
// settings and the per-device mutes, the consents, the data export and
// the about page.

#include "clientcore/core/navigation/screen_registry.h"

namespace velmora::settings {

void registerSettingsScreens(ScreenRegistry& registry);

}  // namespace velmora::settings
