#include "clientcore/app/app_startup.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/async/fake_clock.h"
#include "engine/async/sleep_for.h"
#include "engine/async/spawn.h"
#include "engine/platform/json_preferences.h"
#include "tests/support/log_capture.h"
#include "tests/support/platform_fakes/platform_fakes.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::LogCapture;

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

struct StartupRun {
  std::vector<std::string> steps;
  StartupHooks hooks;

  StartupRun() {
    hooks.registerDeepLinks = [this]() -> engine::Task<void> {
      steps.push_back("deep links");
      co_return;
    };
    hooks.initializeUpdates = [this]() -> engine::Task<void> {
      steps.push_back("updates");
      co_return;
    };
    hooks.trayIconPath = [] { return std::string("/assets/icons/tray_icon.png"); };
    hooks.deviceId = [this]() -> engine::Task<std::string> {
      steps.push_back("device id");
      co_return "6f1c2b9e-5a7d-4c3e-9b1a-2d4e6f8a0b1c";
    };
    hooks.packageVersion = [] { return std::string("1.4.2"); };
    hooks.packageBuildNumber = [] { return std::string("88"); };
    hooks.deviceIdKnown = [this](const std::string& id) { steps.push_back("telemetry " + id.substr(0, 8)); };
    hooks.initPhoneNumbers = [this]() -> engine::Task<void> {
      steps.push_back("phone numbers");
      co_return;
    };
    hooks.loadAiNumbersCache = [this]() -> engine::Task<void> {
      steps.push_back("ai numbers");
      co_return;
    };
    hooks.preloadFonts = [this]() -> engine::Task<void> {
      steps.push_back("fonts");
      co_return;
    };
    hooks.runRoot = [this] { steps.push_back("root"); };
  }
};

TEST(AppStartup, RunsTheStepsInOrderAndPreparesWindowAndTray) {
  testing::PlatformFakes fakes;
  StartupRun run;
  AppStartup startup({fakes.windowManager, fakes.tray, fakes.preferences}, run.hooks);
  testing::runUntilDone(startup.run());
  testing::runMainLoopUntil([&] { return fakes.windowManager->isFocused(); }, 5s);

  EXPECT_EQ(run.steps, (std::vector<std::string>{"deep links", "updates", "device id", "telemetry 6f1c2b9e",
                                                 "phone numbers", "ai numbers", "fonts", "root"}));
  EXPECT_TRUE(fakes.windowManager->isPreventClose());
  EXPECT_TRUE(fakes.windowManager->isVisible());
  EXPECT_EQ(fakes.tray->icon(), "/assets/icons/tray_icon.png");
  EXPECT_EQ(fakes.tray->toolTip(), "Velmora");
  // No update item while the updater is not enrolled.
  EXPECT_EQ(fakes.tray->menuKeys(), (std::vector<std::string>{"open", "-", "quit"}));
  EXPECT_EQ(fakes.tray->menu().front().label, "Open Velmora");
  EXPECT_EQ(fakes.tray->menu().back().label, "Quit Velmora");
}

TEST(AppStartup, OffersTheUpdateCheckInTheTrayWhenTheUpdaterIsEnrolled) {
  testing::PlatformFakes fakes;
  StartupRun run;
  run.hooks.updatesSupported = [] { return true; };
  AppStartup startup({fakes.windowManager, fakes.tray, fakes.preferences}, run.hooks);
  testing::runUntilDone(startup.run());
  EXPECT_EQ(fakes.tray->menuKeys(), (std::vector<std::string>{"open", "check_updates", "-", "quit"}));
  EXPECT_EQ(fakes.tray->menu()[1].label, "Check for updates");
}

TEST(AppStartup, DecidesLaunchAtLoginOnTheFirstRunOnly) {
  const std::string folder = testing::makeTempDir("launch-at-login");
  {
    auto first = std::make_shared<CountingPreferences>(folder);
    StartupRun run;
    AppStartup startup({nullptr, nullptr, first}, run.hooks);
    testing::runUntilDone(startup.run());
    EXPECT_EQ(first->writes,
              (std::vector<std::string>{"launch_at_login_enabled", "launch_at_login_initialized"}));
    EXPECT_EQ(first->getBool("launch_at_login_enabled"), false);
    EXPECT_EQ(first->getBool("launch_at_login_initialized"), true);
  }
  auto second = std::make_shared<CountingPreferences>(folder);
  StartupRun run;
  AppStartup startup({nullptr, nullptr, second}, run.hooks);
  testing::runUntilDone(startup.run());
  EXPECT_TRUE(second->writes.empty());
  EXPECT_EQ(second->getBool("launch_at_login_enabled"), false);
}

TEST(AppStartup, AHangingPhoneNumberInitialisationIsGivenUpAfterFiveSeconds) {
  engine::FakeClock clock;
  engine::ScopedClockOverride useIt(clock);
  LogCapture log;
  testing::PlatformFakes fakes;
  StartupRun run;
  run.hooks.initPhoneNumbers = []() -> engine::Task<void> { co_await engine::sleepFor(1h); };
  AppStartup startup({fakes.windowManager, fakes.tray, fakes.preferences}, run.hooks);
  bool done = false;
  engine::spawn(
      [](AppStartup& s, bool& flag) -> engine::Task<void> {
        co_await s.run();
        flag = true;
      }(startup, done),
      "startup");
  testing::runMainLoopUntil([&] { return !run.steps.empty() && run.steps.back() == "telemetry 6f1c2b9e"; }, 5s);
  clock.advance(4999ms);
  EXPECT_FALSE(done);
  clock.advance(1ms);
  testing::runMainLoopUntil([&] { return done; }, 5s);
  EXPECT_EQ(run.steps.back(), "root");
  EXPECT_EQ(log.count("Phone number service initialization skipped"), 1);
  EXPECT_EQ(log.count("Phone number service initialized"), 0);
}

// A window manager, tray or preferences store that fails (or is missing) is logged, and the first screen
// still comes.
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
    testing::PlatformFakes fakes;
    if (c.failWindows) fakes.windowManager->failWith("no window");
    if (c.failTray) fakes.tray->failWith("no tray host");
    StartupRun run;
    AppStartup startup({fakes.windowManager, fakes.tray, c.noPreferences ? nullptr : fakes.preferences},
                       run.hooks);
    testing::runUntilDone(startup.run());
    ASSERT_FALSE(run.steps.empty());
    EXPECT_EQ(run.steps.back(), "root");
    EXPECT_GE(log.count(c.logged), 1);
  }
}

TEST(AppStartup, APreferencesStoreThatCannotWriteIsLoggedAndTheChoiceKeptForTheRun) {
  // A plain file where the store's folder should be: nothing can be written below it.
  const std::string blocker = testing::makeTempDir("unwritable") + "/blocker";
  ASSERT_TRUE(g_file_set_contents(blocker.c_str(), "x", 1, nullptr));
  auto preferences = std::make_shared<engine::platform::JsonPreferences>(blocker + "/preferences");
  LogCapture log;
  StartupRun run;
  AppStartup startup({nullptr, nullptr, preferences}, run.hooks);
  testing::runUntilDone(startup.run());
  EXPECT_EQ(run.steps.back(), "root");
  EXPECT_EQ(preferences->getBool("launch_at_login_initialized"), true);
  EXPECT_EQ(log.count("Launch at login choice not saved yet"), 1);
}

}  // namespace
}  // namespace velmora
