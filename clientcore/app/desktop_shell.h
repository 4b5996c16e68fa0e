#pragma once

// DesktopShell: the application's behaviour as a desktop program, for the life of the process. It hides the
// window to the tray when the user closes it (telling once, the first time, that the app keeps running) while
// a tray host answers, and quits when none does (a hidden window brought back when the host goes away),
// answers the tray menu, ends the program on SIGTERM and SIGINT exactly as the tray's Quit does (a session
// logging out, a service manager, Ctrl+C in a terminal), keeps the tray's texts in the current language,
// opens the links the desktop hands over, and follows the route: the first change from the sign-in screens
// into the app starts the signed-in services, and every later one resets the per-user state and reconnects
// the live events.
//
// It holds no widgets and calls the real services: the container's (the stored session, the post-sign-in
// gate, the event stream, the signed-in flag), the desktop's, the updater, and the run's parts in
// ShellServices. Only the close-to-tray notice, a dialog, comes from the root screen. The root screen owns
// the one instance; everything it was given must outlive it.

#include <glib.h>

#include <functional>
#include <string>
#include <string_view>

#include "clientcore/app/desktop_platform.h"
#include "clientcore/app/signed_in_services.h"
#include "clientcore/core/auth/user_scoped_resets.h"
#include "clientcore/core/models/billing/service_availability.h"
#include "clientcore/core/navigation/integration_return.h"
#include "clientcore/core/notifications/notification_services.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/router/router.h"
#include "engine/state/provider_container.h"

namespace velmora {

class AppLocalizations;

// The run's parts that the shell acts on besides the container's providers; the runtime owns them.
struct ShellServices {
  SignedInServices& signedIn;
  // The per-user caches that a new signed-in stretch drops.
  const UserScopedResets& resets;
  // Consumes the links that return from an integration's sign-in.
  IntegrationReturn& integrationReturn;
  NotificationServices& notifications;
};

// Shows the close-to-tray notice and ends when the user closed it; false when no dialog could be shown.
using TrayHideNotice = std::function<engine::Task<bool>()>;

class DesktopShell {
 public:
  static constexpr std::string_view kTrayHideBannerKey = "has_seen_tray_hide_banner";

  DesktopShell(engine::ProviderContainer& container, engine::Router& router, DesktopPlatform platform,
               ShellServices services, TrayHideNotice notice);
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;
  ~DesktopShell();

  // After the first frame: a stored full session starts the signed-in services, one limited to device
  // management goes to its screen; then the shell follows every route change.
  engine::Task<void> afterFirstFrame();

  // The window's close button (closing is prevented): while a tray host answers, the notice once, then hide;
  // without one, quit.
  engine::Task<void> onWindowClose();
  // A tray menu item by its key.
  engine::Task<void> onTrayMenuItemClick(std::string key);
  // The orderly end: the tray icon goes, then the window closes for good and with it the application (the
  // tray's "Quit", Ctrl+Q, the quit signals, and closing without a tray host). `why` is for the log.
  void quit(std::string_view why);
  // The tooltip and the menu in the catalog's language; a failing tray keeps what it had.
  void refreshTrayMenu(const AppLocalizations& texts);
  // After a frame in which the language changed: the notifications' texts follow it (not awaited).
  void refreshNotificationTexts();
  // A link from the desktop (a command line's first argument, an open request).
  void handleAppLink(std::string_view uri);
  // The window came to the foreground again (the desktop's "resumed"): the live events reconnect, and the
  // wallet's service availability is read again when it is a minute old or more.
  void onResumed();

  // Whether the location is one of the sign-in screens (routes::splash, routes::login, ...: tested as
  // prefixes).
  static bool isSignedOutLocation(std::string_view location);

 private:
  void onRouteChange();
  bool trayHostAnswers() const;
  void bringBackHiddenWindow();
  static gboolean onQuitSignal(gpointer shell);

  // The SIGTERM and SIGINT watches (GLib sources); 0 once gone.
  guint terminateWatch_ = 0;
  guint interruptWatch_ = 0;

  engine::ProviderContainer& container_;
  engine::Router& router_;
  DesktopPlatform platform_;
  ShellServices services_;
  TrayHideNotice notice_;
  bool onSignedOutRoute_ = true;
  // Set while the window is hidden because it was closed to the tray.
  bool hiddenToTray_ = false;
  // Made with the shell, so that a resume within the first minute reads nothing again.
  ServiceAvailabilityResumeRefresh availabilityRefresh_;
  engine::Subscription routeChanges_;
  engine::Subscription trayHost_;
  engine::AliveToken alive_;
};

}  // namespace velmora
