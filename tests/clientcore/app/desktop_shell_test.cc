// The desktop shell on the run's real services, over the platform fakes and against the fake service: closing
// hides to the tray (telling once) while a tray host answers and quits without one, the tray menu acts on the
// window and the updater, the tray speaks the current language, a stored session starts the signed-in
// services or opens device management, every new signed-in stretch drops the previous account's caches and
// reconnects the live events, and links open known screens only.
#include "clientcore/app/desktop_shell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/fake_clock.h"
#include "engine/router/router_config.h"
#include "tests/clientcore/app/shell_test_services.h"
#include "tests/support/fake_time.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using engine::GoRoute;
using testing::LogCapture;
using testing::ShellTestServices;

engine::RouterConfig routes() {
  auto screen = std::make_shared<engine::ScreenFactory>();
  engine::RouterConfig config;
  for (const char* path :
       {"/splash", "/login", "/signup", "/device-management", "/build", "/dashboard", "/settings/security"}) {
    config.routes.push_back(GoRoute{.path = path, .screen = screen});
  }
  config.initialLocation = "/splash";
  return config;
}

// The shell over the run's services on a fake clock; the close-to-tray notice counts how often it was shown.
struct ShellRig {
  velmora::testing::FakeTime clock;
  ShellTestServices run;
  engine::Router router{routes()};
  int notices = 0;
  bool noticeThrows = false;
  DesktopShell shell{run.container(), router, run.desktop(), run.shellServices(),
                     [this]() -> engine::Task<bool> {
                       ++notices;
                       if (noticeThrows) throw std::runtime_error("no root navigator");
                       co_return true;
                     }};

  std::shared_ptr<SSEService> events() { return run.events(); }
  // Reads the profile and waits for it: a user-scoped cache that a new signed-in stretch drops.
  void loadProfile() { (void)testing::runUntilDone(run.container().future(profileProvider)); }
  // The stream as a signed-in stretch leaves it: connected (connecting when it is not), resuming after the
  // event "e-1". Only the latest connection is open once the client reports it connected.
  void openStreamWithAnEvent() {
    events()->connect();
    ASSERT_TRUE(testing::runMainLoopUntil(
        [&] { return events()->state() == SSEConnectionState::connected && !run.streams.empty(); }));
    run.streams.back()->push("event: heartbeat\nid: e-1\ndata: {}\n\n");
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return events()->lastEventId() == "e-1"; }));
  }
};

TEST(DesktopShell, TheFirstCloseTellsOnceThatTheAppKeepsRunningAndEveryCloseHides) {
  ShellRig rig;
  rig.run.fakes.windowManager->show();
  testing::runUntilDone(rig.shell.onWindowClose());
  EXPECT_EQ(rig.notices, 1);
  EXPECT_FALSE(rig.run.fakes.windowManager->isVisible());
  EXPECT_EQ(rig.run.fakes.preferences->getBool("has_seen_tray_hide_banner"), true);

  rig.run.fakes.windowManager->show();
  testing::runUntilDone(rig.shell.onWindowClose());
  EXPECT_EQ(rig.notices, 1);
  EXPECT_FALSE(rig.run.fakes.windowManager->isVisible());
}

TEST(DesktopShell, TheNoticeIsRememberedEvenWhenItCouldNotBeShown) {
  LogCapture log;
  ShellRig rig;
  rig.noticeThrows = true;
  rig.run.fakes.windowManager->show();
  testing::runUntilDone(rig.shell.onWindowClose());
  EXPECT_FALSE(rig.run.fakes.windowManager->isVisible());
  EXPECT_EQ(rig.run.fakes.preferences->getBool("has_seen_tray_hide_banner"), true);
  EXPECT_EQ(log.count("The close-to-tray notice could not be shown"), 1);
}

TEST(DesktopShell, WithoutATrayHostClosingQuitsInsteadOfHiding) {
  struct Case {
    const char* name;
    bool hasTray;
    bool hostAvailable;
    bool quits;
  };
  for (const Case& c :
       {Case{"a tray host answers", true, true, false}, Case{"no tray host answers", true, false, true},
        Case{"no tray at all", false, false, true}}) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    ShellRig rig;
    testing::FakeWindowManager& window = *rig.run.fakes.windowManager;
    rig.run.fakes.tray->setIcon("icon.png");
    rig.run.fakes.tray->setHostAvailable(c.hostAvailable);
    DesktopPlatform platform = rig.run.desktop();
    if (!c.hasTray) platform.tray = nullptr;
    int notices = 0;
    DesktopShell shell{rig.run.container(), rig.router, platform, rig.run.shellServices(),
                       [&]() -> engine::Task<bool> {
                         ++notices;
                         co_return true;
                       }};
    window.setPreventClose(true);
    window.show();
    testing::runUntilDone(shell.onWindowClose());
    EXPECT_EQ(window.destroyed(), c.quits);
    EXPECT_EQ(window.isPreventClose(), !c.quits);
    EXPECT_EQ(rig.run.fakes.tray->visible(), !c.quits || !c.hasTray);
    // The notice speaks of the tray: it is shown only when the window goes there.
    EXPECT_EQ(notices, c.quits ? 0 : 1);
    EXPECT_EQ(log.count("No tray host answers; closing the window quits"), c.quits ? 1 : 0);
  }
}

TEST(DesktopShell, AWindowHiddenToTheTrayComesBackWhenTheTrayHostGoes) {
  ShellRig rig;
  testing::FakeWindowManager& window = *rig.run.fakes.windowManager;
  testing::FakeTray& tray = *rig.run.fakes.tray;
  // Shown: the host going and coming changes nothing.
  window.show();
  tray.setHostAvailable(false);
  tray.setHostAvailable(true);
  EXPECT_TRUE(window.isVisible());

  testing::runUntilDone(rig.shell.onWindowClose());
  ASSERT_FALSE(window.isVisible());
  tray.setHostAvailable(false);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.destroyed());

  // Hidden again while the host answers, then opened from the tray: a later loss of the host shows nothing.
  tray.setHostAvailable(true);
  testing::runUntilDone(rig.shell.onWindowClose());
  testing::runUntilDone(rig.shell.onTrayMenuItemClick("open"));
  window.hide();
  tray.setHostAvailable(false);
  EXPECT_FALSE(window.isVisible());
}

TEST(DesktopShell, TrayItemsOpenCheckAndQuit) {
  ShellRig rig;
  testing::FakeWindowManager& window = *rig.run.fakes.windowManager;
  testing::runUntilDone(rig.shell.onTrayMenuItemClick("open"));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isFocused());

  // The check asks the update feed with the window already shown and focused.
  rig.run.enrolUpdater();
  std::vector<bool> windowShownAtCheck;
  rig.run.service.onGet(ShellTestServices::updateFeedPath(),
                        [&](const testing::RecordedRequest&, testing::FakeReply& reply) {
                          windowShownAtCheck.push_back(window.isVisible() && window.isFocused());
                          reply.status(404);
                        });
  window.hide();
  testing::runUntilDone(rig.shell.onTrayMenuItemClick("check_updates"));
  EXPECT_EQ(windowShownAtCheck, std::vector<bool>{true});

  testing::runUntilDone(rig.shell.onTrayMenuItemClick("something else"));
  EXPECT_FALSE(window.destroyed());

  window.setPreventClose(true);
  rig.run.fakes.tray->setIcon("icon.png");
  testing::runUntilDone(rig.shell.onTrayMenuItemClick("quit"));
  EXPECT_FALSE(rig.run.fakes.tray->visible());
  EXPECT_FALSE(window.isPreventClose());
  EXPECT_TRUE(window.destroyed());
}

// A session logging out or a service manager (SIGTERM), or Ctrl+C in a terminal (SIGINT), ends the program
// the way the tray's Quit does: the tray goes and the window is closed for good.
TEST(DesktopShell, QuitSignalsQuitAsTheTrayDoes) {
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
    SCOPED_TRACE(name);
    LogCapture log;
    ShellRig rig;
    testing::FakeWindowManager& window = *rig.run.fakes.windowManager;
    window.setPreventClose(true);
    rig.run.fakes.tray->setIcon("icon.png");
    ASSERT_EQ(raise(signal), 0);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return window.destroyed(); }));
    EXPECT_FALSE(rig.run.fakes.tray->visible());
    EXPECT_FALSE(window.isPreventClose());
    EXPECT_EQ(log.count(std::string("Quitting (") + name + ")"), 1);
  }
}

TEST(DesktopShell, TheTraySpeaksTheCurrentLanguageAndAFailingTrayKeepsItsTexts) {
  ShellRig rig;
  const std::unique_ptr<AppLocalizations> german = i18n::lookupAppLocalizations(i18n::Locale("de"));
  rig.shell.refreshTrayMenu(*german);
  EXPECT_EQ(rig.run.fakes.tray->toolTip(), german->appTitle());
  EXPECT_EQ(rig.run.fakes.tray->menuKeys(), (std::vector<std::string>{"open", "-", "quit"}));
  EXPECT_EQ(rig.run.fakes.tray->menu().front().label, german->trayMenuOpen());

  // An enrolled updater adds its check.
  rig.run.enrolUpdater();
  rig.shell.refreshTrayMenu(*german);
  EXPECT_EQ(rig.run.fakes.tray->menuKeys(), (std::vector<std::string>{"open", "check_updates", "-", "quit"}));
  EXPECT_EQ(rig.run.fakes.tray->menu()[1].label, german->trayMenuCheckForUpdates());

  LogCapture log;
  rig.run.fakes.tray->failWith("no tray host");
  const std::unique_ptr<AppLocalizations> english = i18n::lookupAppLocalizations(i18n::Locale("en"));
  rig.shell.refreshTrayMenu(*english);
  EXPECT_EQ(rig.run.fakes.tray->menu().front().label, german->trayMenuOpen());
  EXPECT_EQ(log.count("Tray refresh failed"), 1);
}

TEST(DesktopShell, AStoredDeviceManagementSessionGoesThereWithoutStartingTheServices) {
  ShellRig rig;
  rig.run.storeSession("U-1", "access", "device_mgmt_only");
  testing::runUntilDone(rig.shell.afterFirstFrame());
  EXPECT_EQ(rig.router.location(), "/device-management");
  EXPECT_EQ(rig.run.container().read(postAuthGateProvider)->pending(), PostAuthDestination::deviceManagement);
  EXPECT_FALSE(rig.run.signedIn->started());

  // They start once the user first reaches a signed-in route, which drops what was cached before.
  rig.loadProfile();
  rig.router.go("/build");
  EXPECT_TRUE(rig.run.signedIn->started());
  rig.loadProfile();
  EXPECT_EQ(rig.run.requestsTo(ShellTestServices::kProfilePath), 2);
}

TEST(DesktopShell, SignedInServicesStartOnceAndLaterSignInsResetAndReconnect) {
  struct Case {
    const char* name;
    std::optional<std::string> token;
    bool startedAtFirstFrame;
  };
  const Case cases[] = {
      {"stored full session", std::string("access"), true},
      {"signed out", std::nullopt, false},
      {"empty token counts as signed out", std::string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellRig rig;
    if (c.token) rig.run.storeSession("U-1", *c.token, "full");
    testing::runUntilDone(rig.shell.afterFirstFrame());
    EXPECT_EQ(rig.run.signedIn->started(), c.startedAtFirstFrame);
    EXPECT_EQ(rig.router.location(), "/splash");

    // Signing in: the previous account's profile is dropped, the stream forgets where it was, and the
    // signed-in services start if they had not.
    rig.run.storeSession("U-1", "access", "full");
    rig.loadProfile();
    rig.openStreamWithAnEvent();
    rig.router.go("/login");
    rig.router.go("/build");
    EXPECT_TRUE(rig.run.signedIn->started());
    EXPECT_EQ(rig.events()->lastEventId(), std::nullopt);
    rig.loadProfile();
    EXPECT_EQ(rig.run.requestsTo(ShellTestServices::kProfilePath), 2);
    // The services that were running reconnect at once; those that start now connect after their delay.
    if (c.startedAtFirstFrame) {
      EXPECT_NE(rig.events()->state(), SSEConnectionState::disconnected);
    } else {
      EXPECT_EQ(rig.events()->state(), SSEConnectionState::disconnected);
      rig.clock.advance(SignedInServices::kEventStreamDelay);
      EXPECT_NE(rig.events()->state(), SSEConnectionState::disconnected);
    }

    // Within the app nothing happens.
    rig.openStreamWithAnEvent();
    rig.router.go("/dashboard");
    rig.loadProfile();
    EXPECT_EQ(rig.run.requestsTo(ShellTestServices::kProfilePath), 2);
    EXPECT_EQ(rig.events()->lastEventId(), "e-1");

    // Signing out and in again resets and reconnects at once: the services are not started a second time.
    rig.router.go("/signup");
    rig.router.go("/settings/security");
    EXPECT_EQ(rig.events()->lastEventId(), std::nullopt);
    EXPECT_NE(rig.events()->state(), SSEConnectionState::disconnected);
    rig.loadProfile();
    EXPECT_EQ(rig.run.requestsTo(ShellTestServices::kProfilePath), 3);
  }
}

TEST(DesktopShell, ComingBackToTheForegroundConnectsTheLiveEvents) {
  ShellRig rig;
  rig.run.storeSession("U-1", "access", "full");
  ASSERT_EQ(rig.events()->state(), SSEConnectionState::disconnected);
  rig.shell.onResumed();
  EXPECT_NE(rig.events()->state(), SSEConnectionState::disconnected);
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return rig.run.streams.size() == 1; }));
}

TEST(DesktopShell, AResumeReadsTheServiceAvailabilityAgainAtMostOnceAMinute) {
  ShellRig rig;
  rig.run.storeSession("U-1", "access", "full");
  const auto fetches = [&] { return rig.run.requestsTo("/api/v1/me/billing/wallet"); };
  const auto read = [&] {
    (void)testing::runUntilDone(rig.run.container().future(walletServiceAvailabilityProvider));
  };
  read();
  ASSERT_EQ(fetches(), 1);
  struct Step {
    std::chrono::seconds after;
    int fetched;
  };
  // Within the first minute after start-up nothing is read again; then once a minute at most.
  const std::vector<Step> steps{{std::chrono::seconds(30), 1},
                                {std::chrono::seconds(30), 2},
                                {std::chrono::seconds(59), 2},
                                {std::chrono::seconds(1), 3}};
  for (const Step& step : steps) {
    rig.clock.advance(step.after);
    rig.shell.onResumed();
    read();
    EXPECT_EQ(fetches(), step.fetched) << "after " << step.after.count() << " s";
  }
}

TEST(DesktopShell, LinksOpenKnownScreensAndIntegrationReturnsNeverNavigate) {
  LogCapture log;
  ShellRig rig;
  const auto session = rig.run.container().read(sessionPresenceProvider);
  rig.router.go("/settings/security");
  rig.shell.handleAppLink("https://" + Env::webAppHost() +
                          "/settings/integration-return.html#state=s&code=ABCDEFGHIJKLMNOP");
  EXPECT_EQ(rig.router.location(), "/settings/security");
  // Before the session is known, an app link that opens nothing known is ignored; a link of another site
  // always is. Neither link reaches the log.
  rig.shell.handleAppLink("velmora://app/unknown/../../etc");
  rig.shell.handleAppLink("https://elsewhere.example/etc");
  EXPECT_EQ(rig.router.location(), "/settings/security");
  EXPECT_EQ(log.count("Ignored a link that opens no screen"), 2);
  EXPECT_EQ(log.count("etc"), 0);
  EXPECT_EQ(log.count("elsewhere"), 0);

  rig.shell.handleAppLink("velmora://app/dashboard");
  EXPECT_EQ(rig.router.location(), "/dashboard");
  // Signed in, an app link that opens nothing known falls back on the Build tab.
  session->set(true);
  rig.shell.handleAppLink("velmora://app/unknown/../../etc");
  EXPECT_EQ(rig.router.location(), "/build");
}

TEST(DesktopShell, StripeReturnsOpenTheirBillingPlaceAndReloadWhatThePaymentChanged) {
  ShellRig rig;
  rig.run.storeSession("U-1", "access", "full");
  rig.run.service.onGet("/api/v1/me/subscriptions",
                        [](const testing::RecordedRequest&, testing::FakeReply& reply) {
                          reply.json({{"subscriptions", nlohmann::json::array()}});
                        });
  const auto session = rig.run.container().read(sessionPresenceProvider);
  session->set(true);
  testing::runUntilDone(rig.run.container().future(subscriptionsProvider));
  const int loaded = rig.run.requestsTo("/api/v1/me/subscriptions");

  // The return page opens the app on the route the flow started from; the web app's fallback is the same.
  const struct {
    std::string link;
    std::string location;
  } returns[] = {
      {"velmora://app/profile?tab=1", "/profile?tab=1"},
      {"https://" + Env::webAppHost() + "/#/settings/billing", "/settings/billing"},
  };
  int reloads = 0;
  for (const auto& back : returns) {
    rig.router.go("/dashboard");
    rig.shell.handleAppLink(back.link);
    EXPECT_EQ(rig.router.location(), back.location) << back.link;
    testing::runUntilDone(rig.run.container().future(subscriptionsProvider));
    EXPECT_EQ(rig.run.requestsTo("/api/v1/me/subscriptions"), loaded + ++reloads) << back.link;
  }
  // Any other link reloads nothing.
  rig.shell.handleAppLink("velmora://app/dashboard");
  testing::runUntilDone(rig.run.container().future(subscriptionsProvider));
  EXPECT_EQ(rig.run.requestsTo("/api/v1/me/subscriptions"), loaded + reloads);
}

TEST(DesktopShell, SignedOutLocationsAreThePrefixesOfTheSignInScreens) {
  for (const char* location : {"/splash", "/login", "/signup", "/verify", "/forgot-password",
                               "/reset-password", "/device-challenge", "/device-management", "/mfa-verify"}) {
    EXPECT_TRUE(DesktopShell::isSignedOutLocation(location)) << location;
  }
  for (const char* location : {"/build", "/dashboard", "/settings/mfa", "/", ""}) {
    EXPECT_FALSE(DesktopShell::isSignedOutLocation(location)) << location;
  }
}

}  // namespace
}  // namespace velmora
