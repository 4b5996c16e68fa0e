#include "clientcore/app/desktop_shell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/router/router_config.h"
#include "tests/support/log_capture.h"
#include "tests/support/platform_fakes/platform_fakes.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using engine::GoRoute;
using testing::LogCapture;

engine::RouterConfig routes() {
  auto screen = std::make_shared<engine::ScreenFactory>();
  engine::RouterConfig config;
  for (const char* path : {"/splash", "/login", "/signup", "/device-management", "/build", "/dashboard",
                           "/settings/security"}) {
    config.routes.push_back(GoRoute{.path = path, .screen = screen});
  }
  config.initialLocation = "/splash";
  return config;
}

// The shell over fakes, with every hook recording what it was asked.
struct ShellRig {
  testing::PlatformFakes fakes;
  engine::Router router{routes()};
  std::vector<std::string> calls;
  std::optional<std::string> token;
  std::optional<std::string> scope;
  bool noticeThrows = false;
  std::unique_ptr<DesktopShell> shell;

  ShellRig() {
    DesktopShellHooks hooks;
    hooks.showTrayHideNotice = [this]() -> engine::Task<bool> {
      calls.push_back("notice");
      if (noticeThrows) throw std::runtime_error("no root navigator");
      co_return true;
    };
    hooks.checkForUpdates = [this]() -> engine::Task<void> {
      calls.push_back(std::string("check updates, window ") +
                      (fakes.windowManager->isVisible() ? "shown" : "hidden"));
      co_return;
    };
    hooks.storedAccessToken = [this]() -> engine::Task<std::optional<std::string>> { co_return token; };
    hooks.storedScope = [this] { return scope; };
    hooks.holdDeviceManagement = [this] { calls.push_back("hold device management"); };
    hooks.startSignedInServices = [this] { calls.push_back("start services"); };
    hooks.resetUserScopedProviders = [this] { calls.push_back("reset providers"); };
    hooks.resetEventSession = [this] { calls.push_back("reset events"); };
    hooks.connectEvents = [this] { calls.push_back("connect events"); };
    hooks.consumeIntegrationReturn = [](std::string_view uri) {
      return uri.find("integration-return") != std::string_view::npos;
    };
    hooks.linkLocation = [](std::string_view uri, std::optional<bool>) -> std::optional<std::string> {
      if (uri == "velmora://app/dashboard") return std::string("/dashboard");
      return std::nullopt;
    };
    hooks.signedIn = [] { return std::optional<bool>(true); };
    shell = std::make_unique<DesktopShell>(fakes.windowManager, fakes.tray, fakes.preferences, router,
                                           std::move(hooks));
  }
};

TEST(DesktopShell, TheFirstCloseTellsOnceThatTheAppKeepsRunningAndEveryCloseHides) {
  ShellRig rig;
  rig.fakes.windowManager->show();
  testing::runUntilDone(rig.shell->onWindowClose());
  EXPECT_EQ(rig.calls, std::vector<std::string>{"notice"});
  EXPECT_FALSE(rig.fakes.windowManager->isVisible());
  EXPECT_EQ(rig.fakes.preferences->getBool("has_seen_tray_hide_banner"), true);

  rig.fakes.windowManager->show();
  testing::runUntilDone(rig.shell->onWindowClose());
  EXPECT_EQ(rig.calls, std::vector<std::string>{"notice"});
  EXPECT_FALSE(rig.fakes.windowManager->isVisible());
}

TEST(DesktopShell, TheNoticeIsRememberedEvenWhenItCouldNotBeShown) {
  LogCapture log;
  ShellRig rig;
  rig.noticeThrows = true;
  rig.fakes.windowManager->show();
  testing::runUntilDone(rig.shell->onWindowClose());
  EXPECT_FALSE(rig.fakes.windowManager->isVisible());
  EXPECT_EQ(rig.fakes.preferences->getBool("has_seen_tray_hide_banner"), true);
  EXPECT_EQ(log.count("The close-to-tray notice could not be shown"), 1);
}

TEST(DesktopShell, TrayItemsOpenCheckAndQuit) {
  ShellRig rig;
  testing::runUntilDone(rig.shell->onTrayMenuItemClick("open"));
  EXPECT_TRUE(rig.fakes.windowManager->isVisible());
  EXPECT_TRUE(rig.fakes.windowManager->isFocused());

  rig.fakes.windowManager->hide();
  testing::runUntilDone(rig.shell->onTrayMenuItemClick("check_updates"));
  // The window is shown and focused before the check begins.
  EXPECT_EQ(rig.calls, std::vector<std::string>{"check updates, window shown"});

  testing::runUntilDone(rig.shell->onTrayMenuItemClick("something else"));
  EXPECT_FALSE(rig.fakes.windowManager->destroyed());

  rig.fakes.windowManager->setPreventClose(true);
  rig.fakes.tray->setIcon("icon.png");
  testing::runUntilDone(rig.shell->onTrayMenuItemClick("quit"));
  EXPECT_FALSE(rig.fakes.tray->visible());
  EXPECT_FALSE(rig.fakes.windowManager->isPreventClose());
  EXPECT_TRUE(rig.fakes.windowManager->destroyed());
}

TEST(DesktopShell, TheTraySpeaksTheCurrentLanguageAndAFailingTrayKeepsItsTexts) {
  ShellRig rig;
  const std::unique_ptr<AppLocalizations> german = i18n::lookupAppLocalizations(i18n::Locale("de"));
  rig.shell->refreshTrayMenu(*german);
  EXPECT_EQ(rig.fakes.tray->toolTip(), german->appTitle());
  EXPECT_EQ(rig.fakes.tray->menuKeys(), (std::vector<std::string>{"open", "-", "quit"}));
  EXPECT_EQ(rig.fakes.tray->menu().front().label, german->trayMenuOpen());

  LogCapture log;
  rig.fakes.tray->failWith("no tray host");
  const std::unique_ptr<AppLocalizations> english = i18n::lookupAppLocalizations(i18n::Locale("en"));
  rig.shell->refreshTrayMenu(*english);
  EXPECT_EQ(rig.fakes.tray->menu().front().label, german->trayMenuOpen());
  EXPECT_EQ(log.count("Tray refresh failed"), 1);
}

TEST(DesktopShell, AStoredDeviceManagementSessionGoesThereWithoutStartingTheServices) {
  ShellRig rig;
  rig.token = "access";
  rig.scope = "device_mgmt_only";
  testing::runUntilDone(rig.shell->afterFirstFrame());
  EXPECT_EQ(rig.router.location(), "/device-management");
  EXPECT_EQ(rig.calls, std::vector<std::string>{"hold device management"});
  EXPECT_FALSE(rig.shell->signedInServicesStarted());

  // They start once the user first reaches a signed-in route.
  rig.router.go("/build");
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"hold device management", "reset providers", "reset events",
                                                 "start services"}));
}

TEST(DesktopShell, SignedInServicesStartOnceAndLaterSignInsResetAndReconnect) {
  struct Case {
    const char* name;
    std::optional<std::string> token;
    std::vector<std::string> atStart;
  };
  const Case cases[] = {
      {"stored full session", std::string("access"), {"start services"}},
      {"signed out", std::nullopt, {}},
      {"empty token counts as signed out", std::string(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRig rig;
    rig.token = c.token;
    testing::runUntilDone(rig.shell->afterFirstFrame());
    EXPECT_EQ(rig.calls, c.atStart);
    rig.calls.clear();
    const bool startedBefore = rig.shell->signedInServicesStarted();

    rig.router.go("/login");
    rig.router.go("/build");
    std::vector<std::string> expected{"reset providers", "reset events"};
    expected.push_back(startedBefore ? "connect events" : "start services");
    EXPECT_EQ(rig.calls, expected);

    // Within the app nothing happens; signing out and in again resets and reconnects, never restarts.
    rig.calls.clear();
    rig.router.go("/dashboard");
    EXPECT_TRUE(rig.calls.empty());
    rig.router.go("/signup");
    rig.router.go("/settings/security");
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"reset providers", "reset events", "connect events"}));
  }
}

TEST(DesktopShell, LinksOpenKnownScreensAndIntegrationReturnsNeverNavigate) {
  LogCapture log;
  ShellRig rig;
  rig.router.go("/build");
  rig.shell->handleAppLink("https://app.example/settings/integration-return.html#state=s&code=c");
  EXPECT_EQ(rig.router.location(), "/build");
  rig.shell->handleAppLink("velmora://app/unknown/../../etc");
  EXPECT_EQ(rig.router.location(), "/build");
  EXPECT_EQ(log.count("Ignored a link that opens no screen"), 1);
  // The link itself is never logged.
  EXPECT_EQ(log.count("etc"), 0);
  rig.shell->handleAppLink("velmora://app/dashboard");
  EXPECT_EQ(rig.router.location(), "/dashboard");
}

TEST(DesktopShell, SignedOutLocationsAreThePrefixesOfTheSignInScreens) {
  const std::pair<const char*, bool> cases[] = {
      {"/splash", true},        {"/login", true},           {"/signup", true},
      {"/verify", true},        {"/forgot-password", true}, {"/reset-password", true},
      {"/device-challenge", true}, {"/device-management", true}, {"/mfa-verify", true},
      {"/build", false},        {"/dashboard", false},      {"/settings/mfa", false},
      {"/", false},             {"", false},
  };
  for (const auto& [location, signedOut] : cases) {
    EXPECT_EQ(DesktopShell::isSignedOutLocation(location), signedOut) << location;
  }
}

}  // namespace
}  // namespace velmora
