#pragma once

// A real window for the sign-in screens: the app's own router and route table with the sign-in and device
// limit screens registered exactly as the start-up registers them, the notification host around the router's
// view, the theme in the palette a test asks for, and a provider container wired like the start-up's against
// the fake service (in-memory keyring, real preferences, the real account service and REST client). Pages
// without a screen (the start-up screen, the tabs) show their placeholders, so a test sees where a flow ends.
//
//   SignInWindow window(service);
//   window.go(routes::login);
//   auto& login = window.screen<LoginScreen>();

#include <gtkmm/label.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/features/auth/auth_screens.h"
#include "clientcore/features/devices/devices_screens.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

class SignInWindow {
 public:
  explicit SignInWindow(FakeService& service, int width = 1280,
                        theme::ThemeMode mode = theme::ThemeMode::light,
                        std::vector<engine::Override> extra = {}, const std::string& locale = "en")
      : texts_(i18n::lookupAppLocalizations(i18n::parseLocaleTag(locale))), frame_(mode) {
    extra.push_back(engine::overrideWithValue(sessionPresenceProvider, session_));
    extra.push_back(engine::overrideWithValue(postAuthGateProvider, gate_));
    extra.push_back(engine::overrideWithValue(
        apiClientSettingsProvider,
        std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})));
    extra.push_back(engine::overrideWithValue(i18n::screenLocalizationsProvider, texts_));
    wired_ = std::make_unique<AuthTestContainer>(service, std::move(extra));
    auto screens = std::make_shared<ScreenRegistry>(wired_->container);
    auth::registerAuthScreens(*screens);
    devices::registerDevicesScreens(*screens);
    router_ = makeAppRouter(AppRouterSetup{.session = session_.get(),
                                           .gate = gate_.get(),
                                           .texts = texts_,
                                           .windowWidth = [this] { return frame_.window().get_width(); },
                                           .screens = std::move(screens),
                                           .platformDefaultRoute = routes::login.str()});
    wired_->routeSessionEvents(*router_);
    frame_.show(*router_, width, 800, texts_);
    settle();
  }
  ~SignInWindow() {
    frame_.takeDown();
    wired_.reset();
    router_.reset();
  }

  void settle() { frame_.settle(); }

  void go(const std::string& location, std::any extra = {}) {
    router_->go(location, std::move(extra));
    settle();
  }

  // The screen of type W on top, or a failure when there is none.
  template <typename W>
  W& screen() {
    settle();
    std::vector<W*> found = findAllOf<W>(frame_.window());
    for (W* one : found) {
      if (reallyVisible(*one)) return *one;
    }
    throw std::logic_error("the screen is not shown");
  }
  template <typename W>
  bool shows() {
    settle();
    for (W* one : findAllOf<W>(frame_.window())) {
      if (reallyVisible(*one)) return true;
    }
    return false;
  }

  Gtk::Widget& named(const std::string& id) {
    settle();
    for (Gtk::Widget* one : findAll(frame_.window(), [&](Gtk::Widget& w) { return w.get_name() == id; })) {
      if (reallyVisible(*one)) return *one;
    }
    throw std::logic_error("no visible widget named " + id);
  }

  // Waits for the running requests and the navigation they lead to.
  bool waitFor(const std::function<bool()>& done) {
    const bool ok = testing::waitFor(done, {.before = [this] { frame_.window().check_resize(); }});
    settle();
    return ok;
  }

  void key(guint keyval, GdkModifierType state = static_cast<GdkModifierType>(0)) {
    frame_.key(keyval, state);
  }
  void typeText(const std::string& text) {
    for (const char c : text) pressKey(frame_.window(), gdk_unicode_to_keyval(static_cast<guint32>(c)));
    settle();
  }

  // The texts of the notifications shown so far that are still on screen, oldest first.
  std::vector<std::string> notices() {
    std::vector<std::string> out = frame_.toasts();
    if (widgets::SnackBarView* bar = frame_.host().snackBar()) out.push_back(bar->message());
    return out;
  }

  void screenshot(const std::string& name, const std::string& folder = "sign-in") {
    frame_.screenshot(folder, name);
  }

  std::string location() const { return router_->location(); }
  engine::Router& router() { return *router_; }
  Gtk::Window& window() { return frame_.window(); }
  engine::ProviderContainer& container() { return wired_->container; }
  AuthTestContainer& wired() { return *wired_; }
  SessionPresence& session() { return *session_; }
  const AppLocalizations& texts() const { return *texts_; }

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<SessionPresence> session_ = std::make_shared<SessionPresence>();
  std::shared_ptr<PostAuthGate> gate_ = std::make_shared<PostAuthGate>();
  ThemedWindow frame_;
  std::shared_ptr<engine::Router> router_;
  std::unique_ptr<AuthTestContainer> wired_;
};

}  // namespace velmora::testing
