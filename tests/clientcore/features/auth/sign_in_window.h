#pragma once

// A real window for the sign-in screens: the app's own router and route table with the sign-in screens
// registered exactly as the start-up registers them, the notification host around the router's view, the
// theme in the palette a test asks for, and a provider container wired like the start-up's against the fake
// service (in-memory keyring, real preferences, the real account service and REST client). Pages without a
// screen (the start-up screen, the tabs) show their placeholders, so a test sees where a flow ends.
//
//   SignInWindow window(service);
//   window.go("/login");
//   auto& login = window.screen<LoginScreen>();

#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/providers/router_provider.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/notification_host.h"
#include "engine/router/view/router_view.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora::testing {

inline constexpr const char* kSignInScreens[] = {
    "DeviceChallengeScreen", "DeviceManagementScreen", "ForgotPasswordScreen", "LoginScreen",
    "MFAVerificationScreen", "ResetPasswordScreen",    "SignupScreen",         "VerificationScreen"};

class SignInWindow {
 public:
  explicit SignInWindow(FakeService& service, int width = 1280,
                        theme::ThemeMode mode = theme::ThemeMode::light,
                        std::vector<engine::Override> extra = {}, const std::string& locale = "en")
      : texts_(i18n::lookupAppLocalizations(i18n::parseLocaleTag(locale))) {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    theme_ = std::make_unique<theme::AppTheme>(
        Gdk::Screen::get_default(),
        std::make_shared<theme::DesktopAppearance>(Gtk::Settings::get_default(), nullptr));
    theme_->setMode(mode);
    // The route table is made before the container it builds its screens from: each sign-in screen's entry
    // forwards to the builders that addSignInScreens fills once the container stands.
    AppScreenBuilders forwarding;
    for (const char* name : kSignInScreens) {
      forwarding[name] = [this, name = std::string(name)](engine::Router& router,
                                                          const engine::RouterState& state) -> Gtk::Widget* {
        const auto found = screens_.find(name);
        if (found != screens_.end()) return found->second(router, state);
        auto* missing = Gtk::make_managed<Gtk::Label>(name);
        missing->show();
        return missing;
      };
    }
    router_ = makeAppRouter(AppRouterSetup{.session = session_.get(),
                                           .gate = gate_.get(),
                                           .texts = texts_,
                                           .windowWidth = [this] { return window_.get_width(); },
                                           .screens = std::move(forwarding),
                                           .platformDefaultRoute = "/login"});
    extra.push_back(engine::overrideWithValue(routerProvider, router_));
    extra.push_back(engine::overrideWithValue(sessionPresenceProvider, session_));
    extra.push_back(engine::overrideWithValue(postAuthGateProvider, gate_));
    extra.push_back(engine::overrideWithValue(
        apiClientSettingsProvider,
        std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})));
    extra.push_back(engine::overrideWithValue(i18n::screenLocalizationsProvider, texts_));
    wired_ = std::make_unique<AuthTestContainer>(service, std::move(extra));
    addSignInScreens(screens_, AppScreenContext{wired_->container, wired_->preferences});
    view_ = std::make_unique<engine::RouterView>(*router_);
    host_ = std::make_unique<widgets::NotificationHost>(*view_, texts_);
    window_.set_default_size(width, 800);
    window_.add(*host_);
    window_.show_all();
    runMainLoopUntil([&] { return window_.get_mapped() && window_.get_allocated_width() == width; });
    settle();
  }
  ~SignInWindow() {
    router_->rootNavigator().closeAll();
    window_.remove();
    host_.reset();
    view_.reset();
    drainMainLoop();
    wired_.reset();
    router_.reset();
    theme_.reset();
    drainMainLoop();
    Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  }

  void settle() {
    for (int i = 0; i < 3; ++i) {
      drainMainLoop();
      window_.check_resize();
    }
    drainMainLoop();
  }

  void go(const std::string& location, std::any extra = {}) {
    router_->go(location, std::move(extra));
    settle();
  }

  // The screen of type W on top, or a failure when there is none.
  template <typename W>
  W& screen() {
    settle();
    std::vector<W*> found = findAllOf<W>(window_);
    for (W* one : found) {
      if (reallyVisible(*one)) return *one;
    }
    throw std::logic_error("the screen is not shown");
  }
  template <typename W>
  bool shows() {
    settle();
    for (W* one : findAllOf<W>(window_)) {
      if (reallyVisible(*one)) return true;
    }
    return false;
  }

  Gtk::Widget& named(const std::string& id) {
    settle();
    for (Gtk::Widget* one : findAll(window_, [&](Gtk::Widget& w) { return w.get_name() == id; })) {
      if (reallyVisible(*one)) return *one;
    }
    throw std::logic_error("no visible widget named " + id);
  }

  // Waits for the running requests and the navigation they lead to.
  bool waitFor(const std::function<bool()>& done) {
    const bool ok = runMainLoopUntil([&] {
      window_.check_resize();
      return done();
    });
    settle();
    return ok;
  }

  void key(guint keyval, GdkModifierType state = static_cast<GdkModifierType>(0)) {
    pressKey(window_, keyval, state);
    settle();
  }
  void typeText(const std::string& text) {
    for (const char c : text) pressKey(window_, gdk_unicode_to_keyval(static_cast<guint32>(c)));
    settle();
  }

  // The texts of the notifications shown so far that are still on screen, oldest first.
  std::vector<std::string> notices() {
    std::vector<std::string> out;
    for (widgets::ToastView* toast : host_->toasts()) out.push_back(toast->message());
    if (widgets::SnackBarView* bar = host_->snackBar()) out.push_back(bar->message());
    return out;
  }

  void screenshot(const std::string& name, const std::string& folder = "sign-in") {
    settle();
    writeScreenshot(window_, folder, name);
  }

  std::string location() const { return router_->location(); }
  engine::Router& router() { return *router_; }
  Gtk::Window& window() { return window_; }
  engine::ProviderContainer& container() { return wired_->container; }
  AuthTestContainer& wired() { return *wired_; }
  SessionPresence& session() { return *session_; }
  const AppLocalizations& texts() const { return *texts_; }

 private:
  std::shared_ptr<const AppLocalizations> texts_;
  std::shared_ptr<SessionPresence> session_ = std::make_shared<SessionPresence>();
  std::shared_ptr<PostAuthGate> gate_ = std::make_shared<PostAuthGate>();
  std::unique_ptr<theme::AppTheme> theme_;
  std::shared_ptr<engine::Router> router_;
  std::unique_ptr<AuthTestContainer> wired_;
  AppScreenBuilders screens_;
  std::unique_ptr<engine::RouterView> view_;
  std::unique_ptr<widgets::NotificationHost> host_;
  Gtk::Window window_;
};

}  // namespace velmora::testing
