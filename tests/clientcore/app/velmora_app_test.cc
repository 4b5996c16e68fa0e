// The root screen in a real window, on the run's services against the fake service: the first close tells
// once that the app keeps running, a change of language is pushed to the service's device record once and
// puts the desktop notifications' texts into the new language, and the title bar takes the top 42 px from
// 600 px on, with its buttons on the window manager, the sidebar state, the router and the updater.

#include "clientcore/app/velmora_app.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "clientcore/app/app_router.h"
#include "clientcore/app/chrome/desktop_title_bar.h"
#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/back_navigation.h"
#include "clientcore/core/providers/sidebar_state_notifier.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/activity/state/activity_views.h"
#include "tests/clientcore/app/shell_test_services.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora {
namespace {

using testing::FakeReply;
using testing::FakeService;
using testing::RecordedRequest;

struct RootRig {
  testing::ShellTestServices run;
  testing::PlatformFakes& fakes = run.fakes;
  DeepLinkSource links{nullptr};
  Gtk::Window window;
  VelmoraApp* root = nullptr;

  explicit RootRig(int width = 1024, bool updaterEnrolled = false) {
    testing::runUntilDone(setUpNotificationHandler(run.notifications->handler(), {}));
    if (updaterEnrolled) run.enrolUpdater();
    root = Gtk::make_managed<VelmoraApp>(run.container(), *run.wired.router, run.desktop(), links,
                                         run.shellServices());
    window.set_default_size(width, 768);
    window.add(*root);
    window.show_all();
    testing::runMainLoopUntil([&] { return false; }, std::chrono::milliseconds(50));
  }
};

TEST(VelmoraApp, TheFirstCloseShowsTheNoticeOnceAndHidesTheWindow) {
  RootRig rig;
  rig.fakes.windowManager->show();
  rig.fakes.windowManager->setPreventClose(true);
  rig.fakes.windowManager->close();
  Gtk::Widget* gotIt = nullptr;
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return (gotIt = testing::findButton(*rig.root, "Got it")); }));
  EXPECT_NE(testing::findByText(*rig.root, "Velmora is still running"), nullptr);
  EXPECT_TRUE(rig.fakes.windowManager->isVisible());
  dynamic_cast<Gtk::Button*>(gotIt)->clicked();
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return !rig.fakes.windowManager->isVisible(); }));
  EXPECT_EQ(rig.fakes.preferences->getBool("has_seen_tray_hide_banner"), true);

  // The second close hides at once.
  rig.fakes.windowManager->show();
  rig.fakes.windowManager->close();
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return !rig.fakes.windowManager->isVisible(); }));
  EXPECT_EQ(testing::findButton(*rig.root, "Got it"), nullptr);
}

TEST(VelmoraApp, ALanguageChangeIsPushedToTheDeviceRecordOnceAndReachesTheNotifications) {
  APMService::instance().setDeviceId("0b7f3c1e-2d4a-4f6b-8c9d-1e2f3a4b5c6d");
  RootRig rig;
  int pushes = 0;
  nlohmann::json body;
  rig.run.service.onPut("/api/v1/me/device/tokens", [&](const RecordedRequest& request, FakeReply& reply) {
    ++pushes;
    body = nlohmann::json::parse(request.body);
    reply.json({{"ok", true}});
  });
  testing::runUntilDone(rig.fakes.secureStore->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  EXPECT_EQ(rig.fakes.notifications->defaultActionLabel(), "Open Velmora");
  rig.run.container().read(i18n::localeProvider.notifier()).setUserLocale(i18n::parseLocaleTag("de"));
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return pushes == 1; }));
  EXPECT_EQ(body["app_locale"], "de");
  ASSERT_TRUE(testing::runMainLoopUntil(
      [&] { return rig.fakes.notifications->defaultActionLabel() == "Velmora öffnen"; }));
  EXPECT_EQ(body["device_id"], "0b7f3c1e-2d4a-4f6b-8c9d-1e2f3a4b5c6d");
  // The same language again is no change.
  rig.run.container().read(i18n::localeProvider.notifier()).setUserLocale(i18n::parseLocaleTag("de"));
  testing::runMainLoopUntil([&] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(pushes, 1);
  APMService::instance().setDeviceId(std::nullopt);
}

// The root screen on the app's router, signed in, at `location` in a window `width` wide.
struct SignedInRoot {
  testing::ShellTestServices run;
  Gtk::Window window;
  std::unique_ptr<engine::Router> router;
  DeepLinkSource links{nullptr};
  VelmoraApp* root = nullptr;

  explicit SignedInRoot(int width, const std::string& location = "/actions", bool signedIn = true) {
    testing::runUntilDone(setUpNotificationHandler(run.notifications->handler(), {}));
    if (signedIn) run.storeSession("U-1", "access-1", "full");
    // An account that answered every consent and the first run: the tabs' shell keeps it where it is.
    run.service.onGet(testing::ShellTestServices::kProfilePath, [](const RecordedRequest&, FakeReply& reply) {
      const auto accepted = [](const char* version) {
        return nlohmann::json{{"version", version}, {"accepted_at", "2025-01-01T00:00:00Z"}};
      };
      reply.json({{"user_id", "U-1"},
                  {"name", "Ada Lovelace"},
                  {"email", "ada@example.com"},
                  {"first_run_outcomes_version", 1},
                  {"consents",
                   {{"terms_of_service", accepted("1")},
                    {"privacy_policy", accepted("1")},
                    {"eula", accepted("1")},
                    {"ai_processing", accepted("1")},
                    {"age_18_plus", accepted("18")}}}});
    });
    engine::ProviderContainer& container = run.container();
    router = makeAppRouter(AppRouterSetup{.session = container.read(sessionPresenceProvider).get(),
                                          .gate = container.read(postAuthGateProvider).get(),
                                          .texts = container.read(i18n::screenLocalizationsProvider),
                                          .windowWidth = [this] { return window.get_width(); },
                                          .container = &container,
                                          .platformDefaultRoute = location});
    run.wired.routeSessionEvents(*router);
    root = Gtk::make_managed<VelmoraApp>(container, *router, run.desktop(), links, run.shellServices());
    window.set_default_size(width, 800);
    window.add(*root);
    window.show_all();
    testing::runMainLoopUntil([&] { return window.get_mapped() && window.get_allocated_width() == width; });
    settle();
  }
  ~SignedInRoot() {
    router->rootNavigator().closeAll();
    testing::drainMainLoop();
    window.remove();
    testing::drainMainLoop();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      testing::drainMainLoop();
      window.check_resize();
    }
    testing::drainMainLoop();
  }
  // The visible label of that text, null when none shows it.
  Gtk::Widget* shown(const std::string& text) {
    for (Gtk::Widget* one : testing::findAll(window, [&](Gtk::Widget& w) {
           auto* label = dynamic_cast<Gtk::Label*>(&w);
           return label && label->get_text() == text && testing::reallyVisible(w);
         }))
      return one;
    return nullptr;
  }
};

// A change of language while the program runs: the rail, the Activity switcher and the open page speak the
// new language at once, laid out in its direction, from English to Arabic and on to Japanese (pictures in
// build/screenshots/language/).
TEST(VelmoraApp, ALanguageChangeRebuildsTheChromeAndTheOpenPageInTheNewLanguage) {
  SignedInRoot rig(1280);
  engine::ProviderContainer& container = rig.run.container();
  std::shared_ptr<const AppLocalizations> before;
  for (const char* tag : {"en", "ar", "ja"}) {
    SCOPED_TRACE(tag);
    const i18n::Locale locale = i18n::parseLocaleTag(tag);
    if (std::string(tag) != "en") container.read(i18n::localeProvider.notifier()).setUserLocale(locale);
    rig.settle();
    const std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(locale);
    const std::string build = texts->navigationBuild();
    const std::string actions = activity::activityViewTabs(*texts)[1].label;
    Gtk::Widget* rail = nullptr;
    EXPECT_TRUE(testing::runMainLoopUntil([&] {
      rig.settle();
      return (rail = rig.shown(build)) != nullptr && rig.shown(actions) != nullptr;
    })) << "the rail's Build and the switcher's Actions in the new language";
    if (before) {
      EXPECT_EQ(rig.shown(before->navigationBuild()), nullptr) << "nothing is left in the old language";
      EXPECT_EQ(rig.shown(activity::activityViewTabs(*before)[1].label), nullptr);
    }
    const Gtk::TextDirection direction = std::string(tag) == "ar" ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR;
    if (rail) {
      EXPECT_EQ(rail->get_direction(), direction);
    }
    if (Gtk::Widget* page = rig.shown(actions)) {
      EXPECT_EQ(page->get_direction(), direction);
    }
    testing::writeScreenshot(rig.window, "language", std::string("live-") + tag);
    before = texts;
  }
  container.read(i18n::localeProvider.notifier()).setUserLocale(std::nullopt);
  widgets::applyTextDirection(i18n::parseLocaleTag("en"));
  rig.settle();
}

// The title bar shows its sidebar toggle only over the tabs, whose rail it folds, and its Back only where
// there is a way back: neither on the sign-in pages, no Back on a tab's own page, Back on a page above.
TEST(VelmoraApp, TheTitleBarShowsItsSidebarToggleAndBackOnlyWhereTheyAct) {
  struct Case {
    const char* location;
    bool signedIn;
    bool push;
    bool toggle;
    bool back;
  };
  for (const Case& c : std::vector<Case>{{"/login", false, false, false, false},
                                         {"/actions", true, false, true, false},
                                         {"/settings", true, true, false, true}}) {
    SCOPED_TRACE(c.location);
    SignedInRoot rig(1280, c.signedIn ? "/actions" : "/login", c.signedIn);
    if (c.push) rig.router->push(c.location);
    rig.settle();
    EXPECT_TRUE(testing::runMainLoopUntil([&] {
      rig.settle();
      return rig.router->location() == c.location;
    }));
    auto* bar = testing::findAllOf<widgets::DesktopTitleBar>(*rig.root).front();
    EXPECT_EQ(testing::reallyVisible(bar->sidebarToggle()), c.toggle);
    EXPECT_EQ(testing::reallyVisible(bar->backButton()), c.back);
  }
}

// Where the routed content starts in the root.
int contentTop(VelmoraApp& root) {
  std::vector<Gtk::Widget*> children = root.get_children();
  int x = 0;
  int y = 0;
  children.back()->translate_coordinates(root, 0, 0, x, y);
  return y;
}

void resize(RootRig& rig, int width) {
  rig.window.resize(width, 768);
  testing::runMainLoopUntil([&] { return rig.window.get_allocated_width() == width; });
  testing::drainMainLoop();
  rig.window.check_resize();
  testing::drainMainLoop();
}

TEST(VelmoraApp, TheTitleBarTakesTheTopFrom600PixelsOn) {
  struct Case {
    int width;
    bool shown;
    int top;
  };
  RootRig rig(1024);
  for (const Case& c :
       std::vector<Case>{{1024, true, 42}, {599, false, 0}, {600, true, 42}, {420, false, 0}}) {
    SCOPED_TRACE(c.width);
    resize(rig, c.width);
    EXPECT_EQ(rig.root->titleBar().get_visible(), c.shown);
    // One title bar at a time: the toolkit's comes back exactly where the app draws none.
    EXPECT_EQ(rig.fakes.windowManager->isSystemTitleBarVisible(), !c.shown);
    if (c.shown) {
      EXPECT_EQ(rig.root->titleBar().get_allocated_height(), 42);
    }
    EXPECT_EQ(contentTop(*rig.root), c.top);
  }
}

TEST(VelmoraApp, TheTitleBarActsOnTheWindowTheSidebarAndTheRouter) {
  RootRig rig(1024, true);
  widgets::DesktopTitleBar& bar = rig.root->titleBar();

  bar.maximizeButton().target().tap();
  EXPECT_TRUE(rig.fakes.windowManager->isMaximized());
  EXPECT_EQ(bar.maximizeButton().kind(), widgets::CaptionButton::Kind::restoreDown);

  const bool collapsed = rig.run.container().read(sidebarStateProvider).isCollapsed;
  bar.sidebarToggle().target().tap();
  testing::drainMainLoop();
  EXPECT_EQ(rig.run.container().read(sidebarStateProvider).isCollapsed, !collapsed);
  EXPECT_EQ(testing::accessibleName(bar.sidebarToggle().target()),
            collapsed ? "Collapse sidebar" : "Expand sidebar");

  // The update check asks the updater's feed.
  ASSERT_NE(bar.updateButton(), nullptr);
  bar.updateButton()->target().tap();
  ASSERT_TRUE(testing::runMainLoopUntil(
      [&] { return rig.run.requestsTo(testing::ShellTestServices::updateFeedPath()) == 1; }));

  // Nothing to pop: the fallback of the current path opens.
  rig.run.wired.router->go("/settings/devices");
  testing::drainMainLoop();
  ASSERT_EQ(rig.run.wired.router->state().path(), "/settings/devices");
  while (rig.run.wired.router->pop()) {
  }
  const std::string path = rig.run.wired.router->state().path();
  bar.backButton().target().tap();
  testing::drainMainLoop();
  EXPECT_EQ(rig.run.wired.router->state().path(), defaultBackFallbackForPath(path));
}

}  // namespace
}  // namespace velmora
