#pragma once

// DesktopPlatform: the desktop services that the start-up, the shell and the root screen act on directly:
// the main window, the tray icon and the preferences store. The plugins provide them (the preferences come
// from the application when no plugin does); any of them may be missing (nullptr) on a desktop without it,
// and whoever needs it then logs that and runs on without it.

#include <memory>

#include "engine/platform/connectivity.h"
#include "engine/platform/preferences.h"
#include "engine/platform/tray.h"
#include "engine/platform/window_manager.h"

namespace velmora {

struct DesktopPlatform {
  std::shared_ptr<engine::platform::WindowManager> windowManager;
  std::shared_ptr<engine::platform::Tray> tray;
  std::shared_ptr<engine::platform::Preferences> preferences;
  // The network monitor, which the remote log service follows; none: always online.
  std::shared_ptr<engine::platform::Connectivity> connectivity = nullptr;
};

}  // namespace velmora
