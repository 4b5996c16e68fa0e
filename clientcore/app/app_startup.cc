#include "clientcore/app/app_startup.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "clientcore/core/api/client_version.h"
#include "clientcore/core/api/startup_gate.h"
#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/crash_reports.h"
#include "clientcore/core/apm/remote_log_service.h"
#include "clientcore/core/apm/reporting_navigation_sink.h"
#include "clientcore/core/apm/route_trace_observer.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/launch_at_login_service.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/updates/desktop_update_service.h"
#include "clientcore/core/utils/asset_path.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/async/with_timeout.h"

namespace velmora {
namespace {

constexpr std::string_view kMain = "Main";
constexpr std::string_view kStartup = "Startup";

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// Runs a step that must not stop the start-up: a failure is logged as a warning and the sequence goes on.
template <typename Step>
engine::Task<void> tolerate(std::string_view what, Step step) {
  const engine::JobOutcome<void> outcome = co_await engine::settle(step);
  if (outcome.failed()) {
    devWarn(std::string(what) + " failed; start-up goes on", kStartup, nullptr, describe(outcome.error()));
  }
}

}  // namespace

AppStartup::AppStartup(DesktopPlatform platform, engine::ProviderContainer& container,
                       DesktopDeepLinkOptions deepLinks)
    : platform_(std::move(platform)), container_(container), deepLinks_(std::move(deepLinks)) {}

std::vector<engine::platform::TrayMenuItem> AppStartup::trayMenu(const AppLocalizations& texts,
                                                                 bool updatesSupported) {
  using engine::platform::TrayMenuItem;
  std::vector<TrayMenuItem> items;
  TrayMenuItem open;
  open.key = "open";
  open.label = texts.trayMenuOpen();
  items.push_back(std::move(open));
  if (updatesSupported) {
    TrayMenuItem check;
    check.key = "check_updates";
    check.label = texts.trayMenuCheckForUpdates();
    items.push_back(std::move(check));
  }
  items.push_back(TrayMenuItem::separator());
  TrayMenuItem quit;
  quit.key = "quit";
  quit.label = texts.trayMenuQuit();
  items.push_back(std::move(quit));
  return items;
}

engine::Task<void> AppStartup::run() {
  co_await prepareDesktop();
  co_await identify();
}

engine::Task<void> AppStartup::prepareDesktop() {
  connectRemoteLog();
  co_await prepareWindow();
  co_await decideLaunchAtLogin();
  // Neither is waited for: the desktop's tools and the updater never hold up the first screen.
  engine::spawn(DesktopDeepLinkService(deepLinks_).registerScheme(), "deep-link registration");
  setUpTray();
  engine::spawn(DesktopUpdateService::initialize(), "update checker");
}

engine::Task<void> AppStartup::identify() {
  co_await identifyDevice();

  devInfo("App starting", kMain);
  co_await loadPhoneNumberMetadata();
  const auto loadAiNumbers = [this]() -> engine::Task<void> {
    container_.read(aiNumbersCacheProvider)->loadFromPrefs();
    co_return;
  };
  co_await tolerate("Loading the AI numbers cache", loadAiNumbers);
  devInfo("AI numbers cache loaded", kMain);
  // What waited for the device's identity goes on: requests, the splash's decision, the signed-in services.
  container_.read(startupGateProvider).open();
}

engine::Task<void> AppStartup::prepareWindow() {
  const std::shared_ptr<engine::platform::WindowManager> windows = platform_.windowManager;
  if (!windows) {
    devWarn("No window manager service; the window follows the host's defaults", kStartup);
    co_return;
  }
  const auto initialise = [&]() -> engine::Task<void> { co_await windows->ensureInitialized(); };
  co_await tolerate("Window manager initialisation", initialise);
  // Shown and focused once ready; the host's first frame may show it earlier, which changes nothing.
  engine::spawn(
      [](std::shared_ptr<engine::platform::WindowManager> wm) -> engine::Task<void> {
        co_await wm->waitUntilReadyToShow();
        wm->show();
        wm->focus();
      }(windows),
      "window ready to show");
  try {
    windows->setPreventClose(true);
  } catch (const std::exception& e) {
    devWarn("Turning prevent-close on failed; start-up goes on", kStartup, nullptr, std::string(e.what()));
  }
}

engine::Task<void> AppStartup::decideLaunchAtLogin() {
  const std::shared_ptr<engine::platform::Preferences> preferences = platform_.preferences;
  if (!preferences) {
    devWarn("No preferences store; launch at login is not decided", kStartup);
    co_return;
  }
  // Lambdas given to a co_await are named first: GCC 12 mishandles capturing temporaries there.
  const auto decide = [&]() -> engine::Task<void> {
    if (preferences->getBool(kLaunchAtLoginInitializedKey) == true) co_return;
    const bool enabled = co_await LaunchAtLoginService::enable();
    preferences->setBool(kLaunchAtLoginEnabledKey, enabled);
    preferences->setBool(kLaunchAtLoginInitializedKey, true);
    if (!co_await preferences->flush()) {
      devWarn("Launch at login choice not saved yet; it is kept for this run", kStartup);
    }
  };
  co_await tolerate("Launch at login", decide);
}

void AppStartup::setUpTray() {
  const std::shared_ptr<engine::platform::Tray> tray = platform_.tray;
  if (!tray) {
    devInfo("No system tray service; running without a tray icon", kStartup);
    return;
  }
  try {
    // A themed icon name when the file is missing: the tray still shows something.
    tray->setIcon(assetPath("icons/tray_icon.png").value_or("velmora"));
    tray->setToolTip("Velmora");
    // The root screen replaces these with the current language's texts after its first build.
    const std::unique_ptr<AppLocalizations> english = i18n::lookupAppLocalizations(i18n::Locale("en"));
    tray->setContextMenu(trayMenu(*english, DesktopUpdateService::isSupported()));
  } catch (const std::exception& e) {
    devWarn("Tray set-up failed; running without a tray icon", kStartup, nullptr, std::string(e.what()));
  }
}

// The installation's device id (never fails), then what is made from it and the package's version: the
// client-version header of every request, the telemetry identity and the error and performance reporting
// (its capture identity read from the stored session; the navigation tracer records into it from now on).
engine::Task<void> AppStartup::identifyDevice() {
  const std::shared_ptr<DeviceIdManager> ids = container_.read(deviceIdManagerProvider);
  const std::string deviceId = co_await ids->getOrCreateDeviceId();
  ClientVersion::set(clientVersionHeaderValue(std::to_string(Env::appBuild()), Env::appVersion()));
  APMService& apm = APMService::instance();
  apm.setDeviceId(deviceId);
  apm.ensureSession();
  // Held weakly: the reporting outlives every container.
  const std::weak_ptr<AuthTokens> tokens = container_.read(authTokensProvider);
  engine::Task<void> reporting = apm.initialize(ReportingSetup{
      .appVersion = Env::appVersion(),
      .apiBaseUrl = Env::serviceApiBaseUrl(),
      .dsn = Env::sentryDsn(),
      .accessToken = [tokens]() -> engine::Task<std::optional<std::string>> {
        const std::shared_ptr<AuthTokens> held = tokens.lock();
        if (!held) co_return std::nullopt;
        co_return co_await held->getAccessToken();
      },
      .storedUserId = [tokens]() -> engine::Task<std::optional<std::string>> {
        const std::shared_ptr<AuthTokens> held = tokens.lock();
        if (!held) co_return std::nullopt;
        co_return co_await held->getUserId();
      },
      .transport = nullptr,
  });
  co_await std::move(reporting);
  // The crash the last run recorded, if it ended in one.
  if (ReportingClient* client = apm.client()) crash::reportPendingCrash(*client, crash::defaultFolder());
  RouteTraceObserver::instance().setSink(std::make_shared<ReportingNavigationSink>());
  co_await RemoteLogService::instance().initialize(Env::appVersion(), deviceId);
}

// The remote log service gets the account's handles and becomes the logger's remote sink; it keeps nothing
// until initialize() (after the device id) has run. The handles hold the account objects weakly: the service
// outlives every container.
void AppStartup::connectRemoteLog() {
  const std::weak_ptr<AuthTokens> tokens = container_.read(authTokensProvider);
  const std::weak_ptr<AuthService> auth = container_.read(authServiceProvider);
  RemoteLogAccount account;
  account.accessToken = [tokens]() -> engine::Task<std::optional<std::string>> {
    const std::shared_ptr<AuthTokens> held = tokens.lock();
    if (!held) co_return std::nullopt;
    co_return co_await held->getAccessToken();
  };
  account.userId = [tokens]() -> engine::Task<std::optional<std::string>> {
    const std::shared_ptr<AuthTokens> held = tokens.lock();
    if (!held) co_return std::nullopt;
    co_return co_await held->getUserId();
  };
  account.refreshSession = [auth]() -> engine::Task<bool> {
    const std::shared_ptr<AuthService> held = auth.lock();
    if (!held) co_return false;
    const std::optional<AuthTokenResponse> refreshed = co_await held->refreshSession();
    co_return refreshed.has_value();
  };
  account.handleUnauthorized = [auth]() -> engine::Task<void> {
    if (const std::shared_ptr<AuthService> held = auth.lock()) co_await held->handleUnauthorized();
  };
  RemoteLogSettings settings;
  settings.connectivity = platform_.connectivity;
  RemoteLogService::instance().configure(std::move(settings), std::move(account));
  setRemoteDevLogSink([](const DevLogRecord& record) { RemoteLogService::instance().log(record); });
}

engine::Task<void> AppStartup::loadPhoneNumberMetadata() {
  const auto initialise = [] {
    return engine::withTimeout(PhoneNumberService::init(), kPhoneNumberInitLimit);
  };
  const engine::JobOutcome<void> initialised = co_await engine::settle(initialise);
  if (initialised.failed()) {
    devWarn("Phone number service initialization skipped", kMain, nullptr, describe(initialised.error()));
  } else {
    devInfo("Phone number service initialized", kMain);
  }
}

}  // namespace velmora
