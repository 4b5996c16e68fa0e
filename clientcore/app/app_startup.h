#pragma once

// AppStartup: the fixed order in which the process comes up, from the window and the desktop integration to
// the first screen. run() prepares the window (ready-to-show callback, prevent-close), decides launch at
// login on the first run, starts the deep-link registration and the update checker without waiting for them,
// builds the tray, obtains the device id and the client version, and then runs the application steps: the
// phone-number metadata (at most 5 s), the cached AI numbers, the fonts, and the root screen.
//
// Nothing on the way to the first screen may stop it: a window manager, tray or preferences store that fails
// is logged and the start-up goes on without it, and a phone-number initialisation that hangs is given up
// after its time limit. The steps that belong to other parts of the app come in as hooks, so that tests run
// the real order against platform fakes:
//
//   AppStartup startup(services, hooks);
//   spawn(startup.run(), alive_, "startup");
//
// The services and hooks must outlive the task.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/async/task.h"
#include "engine/platform/preferences.h"
#include "engine/platform/tray.h"
#include "engine/platform/window_manager.h"

namespace velmora {

class AppLocalizations;

// The platform services the start-up touches; any of them may be missing (nullptr), which is logged.
struct StartupPlatform {
  std::shared_ptr<engine::platform::WindowManager> windowManager;
  std::shared_ptr<engine::platform::Tray> tray;
  std::shared_ptr<engine::platform::Preferences> preferences;
};

// The steps that other parts of the app own. Every hook is optional; a missing one is skipped.
struct StartupHooks {
  // Started and not awaited: the scheme registration and the update checker's set-up.
  std::function<engine::Task<void>()> registerDeepLinks;
  std::function<engine::Task<void>()> initializeUpdates;
  // Whether the tray offers "Check for updates".
  std::function<bool()> updatesSupported;
  // The image file of the tray icon.
  std::function<std::string()> trayIconPath;
  // The installation's device id (never fails).
  std::function<engine::Task<std::string>()> deviceId;
  // The package's version and build number, as the client-version header is made from them.
  std::function<std::string()> packageVersion;
  std::function<std::string()> packageBuildNumber;
  // Told the device id once it is known (telemetry).
  std::function<void(const std::string&)> deviceIdKnown;
  // The application steps, in this order.
  std::function<engine::Task<void>()> initPhoneNumbers;
  std::function<engine::Task<void>()> loadAiNumbersCache;
  std::function<engine::Task<void>()> preloadFonts;
  std::function<void()> runRoot;
};

class AppStartup {
 public:
  static constexpr std::string_view kLaunchAtLoginInitializedKey = "launch_at_login_initialized";
  static constexpr std::string_view kLaunchAtLoginEnabledKey = "launch_at_login_enabled";
  static constexpr std::chrono::seconds kPhoneNumberInitLimit{5};

  AppStartup(StartupPlatform platform, StartupHooks hooks);

  // The whole sequence; ends once the root runs. Never fails.
  engine::Task<void> run();

  // The first tray menu (English): open, check for updates when offered, a separator, quit.
  static std::vector<engine::platform::TrayMenuItem> trayMenu(const AppLocalizations& texts,
                                                              bool updatesSupported);

 private:
  engine::Task<void> prepareWindow();
  engine::Task<void> decideLaunchAtLogin();
  void setUpTray();
  engine::Task<void> runApp();

  StartupPlatform platform_;
  StartupHooks hooks_;
};

}  // namespace velmora
