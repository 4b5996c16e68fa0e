#pragma once

// The program's window on the run's services: the root screen (title bar, routes, notification layer) in a
// themed window, the app's router with every feature's screens on the process's providers, and the demo
// account behind the fake service. For the tests and benchmarks that drive the whole window.
//
//   testing::WholeWindow window({.locale = "de"});
//   window.signIn();                      // as the sign-in screen does; opens the Build tab
//   window.go(routes::actions.str());
//
// `serve` registers handlers of the test's own after the account's, which they then take the place of (the
// last handler registered for a path answers), before anything is requested.

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/app/velmora_app.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "tests/clientcore/app/shell_test_services.h"
#include "tests/support/dev_service/dev_account.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

struct WholeWindowOptions {
  std::string locale = "en";
  theme::ThemeMode mode = theme::ThemeMode::light;
  int width = 1280;
  int height = 720;
  std::function<void(FakeService& service)> serve;
};

class WholeWindow {
 public:
  static constexpr const char* kPassword = "correct horse battery";

  explicit WholeWindow(WholeWindowOptions options = {}) : frame_(options.mode), height_(options.height) {
    // The account answers last, so its handlers take the place of the run's defaults.
    account_ = std::make_unique<DevAccount>(run_.service, DevAccountSettings{.password = kPassword});
    if (options.serve) options.serve(run_.service);
    run_.container()
        .read(i18n::localeProvider.notifier())
        .setUserLocale(i18n::parseLocaleTag(options.locale));
    widgets::applyTextDirection(i18n::parseLocaleTag(options.locale));
    texts_ = run_.container().read(i18n::screenLocalizationsProvider);
    runUntilDone(setUpNotificationHandler(run_.notifications->handler(), {}));
    auto screens = std::make_shared<ScreenRegistry>(run_.container());
    registerFeatureScreens(*screens);
    router_ = makeAppRouter(AppRouterSetup{.session = run_.container().read(sessionPresenceProvider).get(),
                                           .gate = run_.container().read(postAuthGateProvider).get(),
                                           .texts = texts_,
                                           .windowWidth = [this] { return frame_.window().get_width(); },
                                           .screens = std::move(screens),
                                           .container = &run_.container(),
                                           .platformDefaultRoute = routes::login.str()});
    run_.wired.routeSessionEvents(*router_);
    root_ = Gtk::make_managed<VelmoraApp>(run_.container(), *router_, run_.desktop(), links_,
                                          run_.shellServices());
    frame_.window().set_default_size(options.width, options.height);
    frame_.window().add(*root_);
    frame_.window().show_all();
    runMainLoopUntil([&] { return frame_.window().get_mapped(); });
    settle();
  }
  ~WholeWindow() {
    router_->rootNavigator().closeAll();
    drainMainLoop();
    frame_.window().remove();
    drainMainLoop();
    router_.reset();
    widgets::applyTextDirection(i18n::parseLocaleTag("en"));
  }
  WholeWindow(const WholeWindow&) = delete;
  WholeWindow& operator=(const WholeWindow&) = delete;

  // Lets requests answer and the window lay out what they brought: the short while lets the program's own
  // short timers fall due; then every request on its way is waited for, and what laying out asks for next.
  void settle() {
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(150));
    for (int round = 0; round < 10; ++round) {
      runUntilQuiet();
      frame_.settle();
      if (!FakeTime::busy() && !g_main_context_pending(nullptr)) return;
    }
  }

  void go(const std::string& location, std::any extra = {}) {
    router_->go(location, std::move(extra));
    settle();
  }

  // Signs in as the demo account through the account service, as the sign-in screen does, and opens the
  // shell.
  void signIn() {
    runUntilDone(run_.container().read(authServiceProvider)->signIn(account_->settings().email, kPassword));
    run_.container().read(sessionPresenceProvider)->set(true);
    go(routes::build.str());
  }

  // Asks the window for `width`, as a drag of its edge would, and tells the width it got.
  int resize(int width) {
    frame_.window().resize(width, height_);
    runMainLoopUntil([&] { return frame_.window().get_width() == width; }, std::chrono::milliseconds(1000));
    frame_.settle();
    return frame_.window().get_width();
  }

  std::string location() const { return router_->location(); }
  engine::Router& router() { return *router_; }
  Gtk::Window& window() { return frame_.window(); }
  VelmoraApp& root() { return *root_; }
  const AppLocalizations& texts() const { return *texts_; }
  ThemedWindow& frame() { return frame_; }
  engine::ProviderContainer& container() { return run_.container(); }
  FakeService& service() { return run_.service; }

 private:
  ShellTestServices run_;
  std::unique_ptr<DevAccount> account_;
  std::shared_ptr<const AppLocalizations> texts_;
  DeepLinkSource links_{nullptr};
  ThemedWindow frame_;
  int height_;
  std::unique_ptr<engine::Router> router_;
  VelmoraApp* root_ = nullptr;
};

}  // namespace velmora::testing
