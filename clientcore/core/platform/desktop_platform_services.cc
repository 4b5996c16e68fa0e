/*
 * Makes the notification, connectivity and audio implementations and puts each into the platform
 * services table under the same provider name.
 */
#include "clientcore/core/platform/desktop_platform_services.h"

#include <memory>

#include "clientcore/core/config/env.h"
#include "clientcore/core/platform/freedesktop_notifications.h"
#include "clientcore/core/platform/gio_connectivity.h"
#include "clientcore/core/platform/gstreamer_audio_player.h"

namespace velmora {
namespace {

constexpr const char* kProvider = "clientcore";
// The catalog's appTitle, the product name in every locale.
constexpr const char* kAppName = "Velmora";

}  // namespace

// The template argument names the interface, so each service is entered as the interface that the
// engine defines and not as the concrete class made here.
void provideDesktopPlatformServices(engine::PlatformServices& services) {
  // The application id is sent as the desktop-entry hint of each notification, which lets the
  // server match it to the installed entry.
  services.provide<engine::platform::DesktopNotifications>(
      std::make_shared<FreedesktopNotifications>(
          FreedesktopNotificationsOptions{.appName = kAppName, .desktopEntry = Env::appId()}),
      kProvider);
  services.provide<engine::platform::Connectivity>(std::make_shared<GioConnectivity>(), kProvider);
  services.provide<engine::platform::AudioPlayerFactory>(std::make_shared<GstAudioPlayerFactory>(),
                                                         kProvider);
}

}  // namespace velmora
