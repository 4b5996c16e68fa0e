#pragma once

// DesktopShell: the application's behaviour as a desktop program, for the life of the process. It hides the
// window to the tray when the user closes it (telling once, the first time, that the app keeps running),
// answers the tray menu, keeps the tray's texts in the current language, opens the links the desktop hands
// over, and follows the route: the first change from the sign-in screens into the app starts the signed-in
// services, and every later one resets the per-user state and reconnects the live events.
//
// It holds no widgets: the root screen builds the views and gives the shell what it needs as hooks (the
// notice dialog, the signed-in services, the event stream), so that all of it runs in tests on platform
// fakes. The root screen owns the one instance; everything it was given must outlive it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/platform/preferences.h"
#include "engine/platform/tray.h"
#include "engine/platform/window_manager.h"
#include "engine/router/router.h"

namespace velmora {

class AppLocalizations;

struct DesktopShellHooks {
  // Shows the close-to-tray notice and ends when the user closed it; false when no dialog could be shown.
  std::function<engine::Task<bool>()> showTrayHideNotice;
  // The manual update check of the tray menu; whether the menu offers it.
  std::function<engine::Task<void>()> checkForUpdates;
  std::function<bool()> updatesSupported;
  // The stored session as the start-up finds it: the access token (empty or none: signed out) and its scope.
  std::function<engine::Task<std::optional<std::string>>()> storedAccessToken;
  std::function<std::optional<std::string>()> storedScope;
  // Holds the device-management destination in the post-sign-in gate.
  std::function<void()> holdDeviceManagement;
  // Starts the signed-in services (once per process).
  std::function<void()> startSignedInServices;
  // Drops the per-user caches of the previous account.
  std::function<void()> resetUserScopedProviders;
  // The live event stream: forget the resume id, and connect.
  std::function<void()> resetEventSession;
  std::function<void()> connectEvents;
  // Links: the integration return's look first (true: consumed), then the in-app location of a link (none:
  // ignored), given whether someone is signed in (none: not known yet).
  std::function<bool(std::string_view uri)> consumeIntegrationReturn;
  std::function<std::optional<std::string>(std::string_view uri, std::optional<bool> signedIn)> linkLocation;
  std::function<std::optional<bool>()> signedIn;
  // The application came back to the foreground.
  std::function<void()> onResumed;
  // The desktop notifications' own texts in the current language again (not awaited).
  std::function<void()> refreshNotificationTexts;
};

class DesktopShell {
 public:
  static constexpr std::string_view kTrayHideBannerKey = "has_seen_tray_hide_banner";
  static constexpr std::string_view kDeviceManagementPath = "/device-management";

  DesktopShell(std::shared_ptr<engine::platform::WindowManager> windows,
               std::shared_ptr<engine::platform::Tray> tray,
               std::shared_ptr<engine::platform::Preferences> preferences, engine::Router& router,
               DesktopShellHooks hooks);
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  // After the first frame: a stored full session starts the signed-in services, one limited to device
  // management goes to its screen; then the shell follows every route change.
  engine::Task<void> afterFirstFrame();

  // The window's close button (closing is prevented): the notice once, then hide.
  engine::Task<void> onWindowClose();
  // A tray menu item by its key.
  engine::Task<void> onTrayMenuItemClick(std::string key);
  // The tooltip and the menu in the catalog's language; a failing tray keeps what it had.
  void refreshTrayMenu(const AppLocalizations& texts);
  // After a frame in which the language changed: the notifications' texts follow it.
  void refreshNotificationTexts();
  // A link from the desktop (a command line's first argument, an open request).
  void handleAppLink(std::string_view uri);
  // The window came to the foreground again (the desktop's "resumed").
  void onResumed();

  // Whether the location is one of the sign-in screens ("/splash", "/login", ...: tested as prefixes).
  static bool isSignedOutLocation(std::string_view location);

  bool signedInServicesStarted() const { return servicesStarted_; }

 private:
  void onRouteChange();
  void startSignedInServices();

  std::shared_ptr<engine::platform::WindowManager> windows_;
  std::shared_ptr<engine::platform::Tray> tray_;
  std::shared_ptr<engine::platform::Preferences> preferences_;
  engine::Router& router_;
  DesktopShellHooks hooks_;
  bool servicesStarted_ = false;
  bool onSignedOutRoute_ = true;
  engine::Subscription routeChanges_;
  engine::AliveToken alive_;
};

}  // namespace velmora
