// The start-up on the real services, over the platform fakes and a container like the program's: the window
// is prepared in the window manager's order, the tray is built, the desktop gets the scheme's entry, the
// device id becomes the telemetry identity beside the client version, the cached AI numbers are back, launch
// at login is decided on the first run only, a hanging phone-number load is given up after 5 s, and no
// failing platform service stops the start-up. What the first screen sends before the device is identified
// waits for it.
#include "clientcore/app/app_startup.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "clientcore/core/api/client_version.h"
#include "clientcore/core/api/startup_gate.h"
#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/remote_log_service.h"
#include "clientcore/core/apm/telemetry_auth_boundary.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/device_id_manager.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/config/env.h"
#include "clientcore/core/i18n/phone_number_service.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/numbers_providers.h"
#include "clientcore/core/utils/asset_path.h"
#include "engine/async/fake_clock.h"
#include "engine/async/gate.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/platform/json_preferences.h"
#include "tests/clientcore/app/shell_test_services.h"
#include "tests/support/fake_time.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"
#include "tests/support/thread_gate.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::LogCapture;
using testing::ShellTestServices;

// Counts the writes that reach a real store, so that a second run can be shown to write nothing.
class CountingPreferences final : public engine::platform::JsonPreferences {
 public:
  using JsonPreferences::JsonPreferences;
  bool setBool(std::string_view key, bool value) override {
    writes.emplace_back(key);
    return JsonPreferences::setBool(key, value);
  }
  std::vector<std::string> writes;
};

// The scheme registration writes its entry for this program and runs tools that do nothing.
DesktopDeepLinkOptions quietDeepLinks() {
  return {.executablePath = "/opt/velmora/velmora", .xdgMime = "true", .updateDesktopDatabase = "true"};
}

std::string desktopEntryPath() {
  return *DesktopDeepLinkService::applicationsFolder() + "/" + Env::linuxDesktopFileId();
}

std::size_t indexOf(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
}

// The position of the first log line holding `text` (the number of lines when none does).
std::size_t lineOf(const LogCapture& log, const std::string& text) {
  for (std::size_t i = 0; i < log.lines.size(); ++i) {
    if (log.lines[i].find(text) != std::string::npos) return i;
  }
  return log.lines.size();
}

TEST(AppStartup, PreparesWindowAndTrayIdentifiesTheDeviceAndLoadsTheCaches) {
  LogCapture log;
  ShellTestServices run;
  APMService::instance().setDeviceId(std::nullopt);
  ClientVersion::set(std::nullopt);
  g_remove(desktopEntryPath().c_str());
  run.fakes.preferences->setString(
      "ai_numbers_cache", R"([{"country":"US","number":"+14155550100","type":"ai","isDefault":true}])");
  AppStartup startup(run.desktop(), run.container(), quietDeepLinks());
  testing::runUntilDone(startup.run());
  testing::FakeWindowManager& window = *run.fakes.windowManager;
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return window.isFocused(); }));

  // The window is initialised before anything else touches it, and shown only once it is ready.
  const std::vector<std::string>& calls = window.calls();
  EXPECT_EQ(indexOf(calls, "ensureInitialized"), 0u);
  EXPECT_LT(indexOf(calls, "waitUntilReadyToShow"), indexOf(calls, "show"));
  EXPECT_LT(indexOf(calls, "show"), indexOf(calls, "focus"));
  EXPECT_LT(indexOf(calls, "setPreventClose(true)"), calls.size());
  EXPECT_TRUE(window.isPreventClose());
  EXPECT_TRUE(window.isVisible());

  EXPECT_EQ(run.fakes.tray->icon(), assetPath("icons/tray_icon.png").value_or("velmora"));
  EXPECT_EQ(run.fakes.tray->toolTip(), "Velmora");
  // No update item while the updater is not enrolled.
  EXPECT_EQ(run.fakes.tray->menuKeys(), (std::vector<std::string>{"open", "-", "quit"}));
  EXPECT_EQ(run.fakes.tray->menu().front().label, "Open Velmora");
  EXPECT_EQ(run.fakes.tray->menu().back().label, "Quit Velmora");

  // The desktop opens the app's links with this program.
  ASSERT_TRUE(
      testing::runMainLoopUntil([&] { return g_file_test(desktopEntryPath().c_str(), G_FILE_TEST_EXISTS); }));
  gchar* entry = nullptr;
  ASSERT_TRUE(g_file_get_contents(desktopEntryPath().c_str(), &entry, nullptr, nullptr));
  EXPECT_NE(std::string(entry).find("Exec=\"/opt/velmora/velmora\" %u"), std::string::npos);
  g_free(entry);

  // The installation's id is the telemetry identity; every request carries the package's version.
  const std::string deviceId = testing::runUntilDone(run.wired.deviceIds->getOrCreateDeviceId());
  EXPECT_EQ(APMService::instance().deviceId(), deviceId);
  EXPECT_EQ(ClientVersion::current(),
            clientVersionHeaderValue(std::to_string(Env::appBuild()), Env::appVersion()));

  // The AI numbers answer from the stored list before anything is fetched.
  EXPECT_EQ(run.container().read(aiNumbersCacheProvider)->getTypeForNumber("+1 415 555 0100"), "ai");
  EXPECT_EQ(run.requestsTo(ShellTestServices::kAiNumbersPath), 0);
  // The phone-number metadata comes before the cached AI numbers.
  EXPECT_LT(lineOf(log, "App starting"), lineOf(log, "Phone number service initialized"));
  EXPECT_LT(lineOf(log, "Phone number service initialized"), lineOf(log, "AI numbers cache loaded"));
  EXPECT_LT(lineOf(log, "AI numbers cache loaded"), log.lines.size());
  APMService::instance().setDeviceId(std::nullopt);
}

// A keyring that answers nothing until the test lets it: a device id that takes its time, as a desktop
// keyring that is still unlocking does.
class SlowKeyring final : public testing::MemorySecureStore {
 public:
  engine::Task<std::optional<std::string>> read(std::string key) override {
    co_await answers_.wait();
    co_return co_await MemorySecureStore::read(std::move(key));
  }
  void answer() { answers_.open(); }

 private:
  engine::Gate answers_;
};

// The first screen is up before the device is identified; what the user sends from it at once (a sign-in,
// a sign-up, a password reset) waits for the identification and goes out with the client-version header,
// the sign-in with the device's id.
TEST(AppStartup, WhatTheFirstScreenSendsAtOnceWaitsForTheDevicesIdentity) {
  testing::FakeService service;
  testing::PlatformFakes fakes;
  auto keyring = std::make_shared<SlowKeyring>();
  auto deviceIds =
      std::make_shared<DeviceIdManager>(*keyring, testing::makeTempDir("slow-device") + "/device_id");
  engine::Gate started;
  testing::AuthTestContainer wired(service, {engine::overrideWithValue(startupGateProvider, started),
                                             engine::overrideWithValue(deviceIdManagerProvider, deviceIds)});
  APMService::instance().setDeviceId(std::nullopt);
  ClientVersion::set(std::nullopt);
  AppStartup startup({fakes.windowManager, fakes.tray, fakes.preferences}, wired.container, quietDeepLinks());
  testing::runUntilDone(startup.prepareDesktop());
  bool identified = false;
  engine::spawn(
      [](AppStartup& s, bool& flag) -> engine::Task<void> {
        co_await s.identify();
        flag = true;
      }(startup, identified),
      "identify");

  const std::shared_ptr<AuthService> auth = wired.container.read(authServiceProvider);
  int answered = 0;
  const auto send = [&answered](engine::Task<void> request) -> engine::Task<void> {
    (void)co_await engine::settle(std::move(request));
    ++answered;
  };
  const auto signIn = [auth]() -> engine::Task<void> {
    (void)co_await auth->signIn("ada@example.com", "pw-1");
  };
  engine::spawn(send(signIn()), "sign in");
  engine::spawn(send(auth->signUp("ada@example.com", "pw-1", "Ada", "DE")), "sign up");
  engine::spawn(send(auth->forgotPassword("ada@example.com")), "reset");
  testing::drainMainLoop();
  EXPECT_FALSE(identified);
  keyring->answer();
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return identified && answered == 3; }));
  EXPECT_TRUE(started.isOpen());

  const std::string deviceId = testing::runUntilDone(deviceIds->getOrCreateDeviceId());
  const std::optional<std::string> version =
      clientVersionHeaderValue(std::to_string(Env::appBuild()), Env::appVersion());
  ASSERT_TRUE(version);
  ASSERT_EQ(service.requests().size(), 3u);
  for (const testing::RecordedRequest& request : service.requests()) {
    SCOPED_TRACE(request.path);
    EXPECT_EQ(request.headers.get(ClientVersion::kHeaderName), version);
    if (request.path == "/api/v1/auth/signin") {
      EXPECT_EQ(request.json().value("device_id", ""), deviceId);
    }
  }
  APMService::instance().setDeviceId(std::nullopt);
}

TEST(AppStartup, OffersTheUpdateCheckInTheTrayWhenTheUpdaterIsEnrolled) {
  ShellTestServices run;
  run.enrolUpdater();
  AppStartup startup(run.desktop(), run.container(), quietDeepLinks());
  testing::runUntilDone(startup.run());
  EXPECT_EQ(run.fakes.tray->menuKeys(), (std::vector<std::string>{"open", "check_updates", "-", "quit"}));
  EXPECT_EQ(run.fakes.tray->menu()[1].label, "Check for updates");
  APMService::instance().setDeviceId(std::nullopt);
}

TEST(AppStartup, DecidesLaunchAtLoginOnTheFirstRunOnly) {
  const std::string folder = testing::makeTempDir("launch-at-login");
  ShellTestServices run;
  {
    auto first = std::make_shared<CountingPreferences>(folder);
    AppStartup startup({nullptr, nullptr, first}, run.container(), quietDeepLinks());
    testing::runUntilDone(startup.run());
    EXPECT_EQ(first->writes,
              (std::vector<std::string>{"launch_at_login_enabled", "launch_at_login_initialized"}));
    EXPECT_EQ(first->getBool("launch_at_login_enabled"), false);
    EXPECT_EQ(first->getBool("launch_at_login_initialized"), true);
  }
  auto second = std::make_shared<CountingPreferences>(folder);
  AppStartup startup({nullptr, nullptr, second}, run.container(), quietDeepLinks());
  testing::runUntilDone(startup.run());
  EXPECT_TRUE(second->writes.empty());
  EXPECT_EQ(second->getBool("launch_at_login_enabled"), false);
  APMService::instance().setDeviceId(std::nullopt);
}

TEST(AppStartup, MakesTheRemoteLogServiceTheLoggersRemoteSideOnceTheDeviceIsKnown) {
  ShellTestServices run;
  AppStartup startup(run.desktop(), run.container(), quietDeepLinks());
  testing::runUntilDone(startup.run());
  RemoteLogService& logs = RemoteLogService::instance();
  EXPECT_TRUE(logs.initialized());
  EXPECT_EQ(logs.userId(), std::nullopt) << "nobody is stored";
  devInfo("Signed out", "Tests");
  EXPECT_EQ(logs.bufferedCount(), 0u);

  // A sign-in as the account service tells it: the capture user first, then the stored session.
  TelemetryAuthBoundary::setAuthenticatedUser("U-1");
  logs.userContext()->setUserContext(std::nullopt, "U-1");
  devInfo("Reaches the remote side", "Tests");
  devLog("Stays on this machine", "Tests", {.sendRemote = false});
  EXPECT_EQ(logs.bufferedCount(), 1u);
  logs.userContext()->clearUserContext();
  EXPECT_EQ(logs.bufferedCount(), 0u);
  EXPECT_EQ(TelemetryAuthBoundary::authenticatedSnapshot(), std::nullopt);
  APMService::instance().setDeviceId(std::nullopt);
}

// The phone-number metadata load hangs on its thread while this exists; at its end the load goes back to the
// real one and the hanging job is let go (the job keeps the gate alive).
class HangingMetadataLoad {
 public:
  HangingMetadataLoad() {
    PhoneNumberService::setMetadataLoadForTesting([gate = gate_, reached = reached_] {
      *reached = true;
      // The load runs on its own thread: the main loop that waits for it is woken, not left to its next
      // event.
      g_main_context_wakeup(nullptr);
      gate->wait();
    });
  }
  ~HangingMetadataLoad() {
    PhoneNumberService::setMetadataLoadForTesting({});
    gate_->open();
  }
  bool reached() const { return *reached_; }

 private:
  std::shared_ptr<testing::ThreadGate> gate_ = std::make_shared<testing::ThreadGate>();
  std::shared_ptr<std::atomic<bool>> reached_ = std::make_shared<std::atomic<bool>>(false);
};

TEST(AppStartup, AHangingPhoneNumberInitialisationIsGivenUpAfterFiveSeconds) {
  velmora::testing::FakeTime clock;
  LogCapture log;
  ShellTestServices run;
  HangingMetadataLoad hanging;
  AppStartup startup(run.desktop(), run.container(), quietDeepLinks());
  bool done = false;
  engine::spawn(
      [](AppStartup& s, bool& flag) -> engine::Task<void> {
        co_await s.run();
        flag = true;
      }(startup, done),
      "startup");
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return hanging.reached(); }));
  clock.advance(4999ms);
  testing::drainMainLoop();
  EXPECT_FALSE(done);
  EXPECT_EQ(log.count("AI numbers cache loaded"), 0);
  clock.advance(1ms);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return done; }));
  EXPECT_EQ(log.count("Phone number service initialization skipped"), 1);
  EXPECT_EQ(log.count("Phone number service initialized"), 0);
  EXPECT_EQ(log.count("AI numbers cache loaded"), 1);
  APMService::instance().setDeviceId(std::nullopt);
}

// A window manager, tray or preferences store that fails (or is missing) is logged, and the start-up still
// comes through to the first screen.
TEST(AppStartup, FailingPlatformServicesNeverStopTheStartUp) {
  struct Case {
    const char* name;
    bool failWindows;
    bool failTray;
    bool noPreferences;
    const char* logged;
  };
  const Case cases[] = {
      {"window manager", true, false, false, "Window manager initialisation failed"},
      {"tray", false, true, false, "Tray set-up failed"},
      {"preferences", false, false, true, "No preferences store"},
      {"all of them", true, true, true, "Tray set-up failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    ShellTestServices run;
    if (c.failWindows) run.fakes.windowManager->failWith("no window");
    if (c.failTray) run.fakes.tray->failWith("no tray host");
    DesktopPlatform platform = run.desktop();
    if (c.noPreferences) platform.preferences = nullptr;
    AppStartup startup(platform, run.container(), quietDeepLinks());
    testing::runUntilDone(startup.run());
    EXPECT_EQ(log.count("AI numbers cache loaded"), 1);
    EXPECT_GE(log.count(c.logged), 1);
  }
  APMService::instance().setDeviceId(std::nullopt);
}

TEST(AppStartup, APreferencesStoreThatCannotWriteIsLoggedAndTheChoiceKeptForTheRun) {
  // A plain file where the store's folder should be: nothing can be written below it.
  const std::string blocker = testing::makeTempDir("unwritable") + "/blocker";
  ASSERT_TRUE(g_file_set_contents(blocker.c_str(), "x", 1, nullptr));
  auto preferences = std::make_shared<engine::platform::JsonPreferences>(blocker + "/preferences");
  LogCapture log;
  ShellTestServices run;
  AppStartup startup({nullptr, nullptr, preferences}, run.container(), quietDeepLinks());
  testing::runUntilDone(startup.run());
  EXPECT_EQ(log.count("AI numbers cache loaded"), 1);
  EXPECT_EQ(preferences->getBool("launch_at_login_initialized"), true);
  EXPECT_EQ(log.count("Launch at login choice not saved yet"), 1);
  APMService::instance().setDeviceId(std::nullopt);
}

}  // namespace
}  // namespace velmora
