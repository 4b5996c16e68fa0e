#pragma once

// AppStartup: the fixed order in which the process comes up, from the window and the desktop integration to
// the moment the first screen may be built. run() reads as that order: it makes the remote log service the
// logger's remote sink (with the account's handles and the network monitor), prepares the window (shown and
// focused once ready, prevent-close), decides launch at login on the first run, starts the scheme
// registration and the update checker without waiting for them, builds the tray, obtains the device id
// (the client-version header, the telemetry identity and the remote log service's initialisation follow),
// loads the phone-number metadata (at most 5 s) and the cached AI numbers. The runtime builds the root screen
// between the two halves (prepareDesktop(), identify()), so that the first screen is drawn while the device
// is identified; what needs the second half waits for the start-up gate
// (core/api/startup_gate.h), which identify() opens.
//
// Nothing on the way to the first screen may stop it: a window manager, tray or preferences store that fails
// is logged and the start-up goes on without it, and a phone-number initialisation that hangs is given up
// after its time limit. It calls the real services throughout; the platform services and the container are
// the ones the runtime made (tests give the platform fakes and a container of their own):
//
//   AppStartup startup(platform, container);
//   co_await startup.run();
//
// The container and the platform services must outlive the task.

#include <chrono>
#include <string_view>
#include <vector>

#include "clientcore/app/desktop_platform.h"
#include "clientcore/core/platform/desktop_deep_link_service.h"
#include "engine/async/task.h"
#include "engine/platform/tray.h"
#include "engine/state/provider_container.h"

namespace velmora {

class AppLocalizations;

class AppStartup {
 public:
  static constexpr std::string_view kLaunchAtLoginInitializedKey = "launch_at_login_initialized";
  static constexpr std::string_view kLaunchAtLoginEnabledKey = "launch_at_login_enabled";
  static constexpr std::chrono::seconds kPhoneNumberInitLimit{5};

  // `deepLinks` configures the scheme registration (the program and the desktop's tools it runs).
  AppStartup(DesktopPlatform platform, engine::ProviderContainer& container,
             DesktopDeepLinkOptions deepLinks = {});

  // The whole sequence: prepareDesktop() and then identify(). Never fails.
  engine::Task<void> run();
  // The window, launch at login, the scheme registration, the tray and the updater: what the first screen
  // needs of the desktop. Never fails.
  engine::Task<void> prepareDesktop();
  // The device id and what is made from it, the phone-number metadata and the cached AI numbers: the runtime
  // runs it while the first screen is drawn. Opens the container's start-up gate at its end. Never fails.
  engine::Task<void> identify();

  // The first tray menu (English): open, check for updates when offered, a separator, quit.
  static std::vector<engine::platform::TrayMenuItem> trayMenu(const AppLocalizations& texts,
                                                              bool updatesSupported);

 private:
  engine::Task<void> prepareWindow();
  engine::Task<void> decideLaunchAtLogin();
  void setUpTray();
  void connectRemoteLog();
  engine::Task<void> identifyDevice();
  engine::Task<void> loadPhoneNumberMetadata();

  DesktopPlatform platform_;
  engine::ProviderContainer& container_;
  DesktopDeepLinkOptions deepLinks_;
};

}  // namespace velmora
