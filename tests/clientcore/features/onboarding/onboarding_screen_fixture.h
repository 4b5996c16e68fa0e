#pragma once

// The onboarding and consent screens in a real window on the app's route table: the screens
// registerOnboardingScreens and registerLegalScreens add, a container wired like the start-up's
// (AuthTestContainer) against the fake service on loopback, a recording URL launcher for the legal links, a
// fake notification server for the notifications step, the notification host around the router's view, and
// the app's theme in the palette a test asks for. Screenshots go to build/screenshots/onboarding/.

#include <gtest/gtest.h>
#include <gtkmm/togglebutton.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/constants/consent_types.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/notifications/notification_permission_service.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/legal/legal_screens.h"
#include "clientcore/features/onboarding/onboarding_screens.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/fake_desktop_notifications.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"
#include "tests/support/screen_driver.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

// A consent record accepted at `version`.
inline nlohmann::json acceptedConsent(const std::string& version) {
  return {{"version", version}, {"accepted_at", "2030-01-01T00:00:00Z"}};
}

// A profile whose mandatory consents are at "10" (the age one at "18") but the EULA at `eula`, the service
// asking for `current` of the EULA.
inline nlohmann::json profileWithEulaAt(const std::string& eula, const std::string& current) {
  nlohmann::json consents = nlohmann::json::object();
  for (std::string_view type : kRequiredConsentTypes) {
    consents[std::string(type)] = acceptedConsent(type == "age_18_plus" ? "18" : "10");
  }
  consents["eula"] = acceptedConsent(eula);
  return {{"user_id", "user-1"}, {"consents", consents}, {"current_consent_versions", {{"eula", current}}}};
}

class OnboardingScreensTest : public ::testing::Test, public ScreenDriver {
 protected:
  // `extra`: the test's own overrides (a call engine), taken before the fixture's. `scaffoldProviders`: the
  // primary tabs' scaffold reads the providers, as in the program (the sidebar state, the quick actions, the
  // way back to a workflow above the profile's pages).
  explicit OnboardingScreensTest(const std::string& locale = "en", std::vector<engine::Override> extra = {},
                                 bool scaffoldProviders = false)
      : texts(i18n::lookupAppLocalizations(i18n::parseLocaleTag(locale))),
        wired(service,
              withFixture(
                  std::move(extra),
                  {engine::overrideWithValue(apiClientSettingsProvider,
                                             std::make_shared<const ApiClientSettings>(
                                                 ApiClientSettings{service.baseUrl() + "/api/v1"})),
                   engine::overrideWithValue(i18n::screenLocalizationsProvider, texts),
                   engine::overrideWithValue(notificationPermissionProvider,
                                             std::make_shared<NotificationPermissionService>(notifications)),
                   engine::overrideWithValue(urlLauncherProvider,
                                             std::shared_ptr<engine::platform::UrlLauncher>(launcher))})) {
    session_.set(true);
    auto screens = std::make_shared<ScreenRegistry>(wired.container);
    onboarding::registerOnboardingScreens(*screens);
    legal::registerLegalScreens(*screens);
    router = std::shared_ptr<engine::Router>(
        makeAppRouter(AppRouterSetup{.session = &session_,
                                     .gate = &gate_,
                                     .texts = texts,
                                     .screens = std::move(screens),
                                     .container = scaffoldProviders ? &wired.container : nullptr}));
    wired.routeSessionEvents(*router);
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), "user-1"));
    service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
    frame_.show(*router, 1024, 720, texts);
    settle();
  }

  ~OnboardingScreensTest() override {
    frame_.takeDown();
    wired.routes.reset();
    router.reset();
  }

  static std::vector<engine::Override> withFixture(std::vector<engine::Override> first,
                                                   std::vector<engine::Override> then) {
    for (auto& one : then) first.push_back(std::move(one));
    return first;
  }

  // The profile the service answers with.
  void serveProfile(nlohmann::json profile) {
    service.onGet("/api/v1/me/profile",
                  [profile](const RecordedRequest&, FakeReply& reply) { reply.json(profile); });
  }

  void open(const std::string& location) {
    router->go(location);
    settle();
  }

  bool sensitive(const std::string& name) {
    Gtk::Widget* found = byName(name);
    return found && found->is_sensitive();
  }
  void clickName(const std::string& name) {
    Gtk::Widget* found = byName(name);
    ASSERT_NE(found, nullptr) << name;
    if (auto* button = dynamic_cast<Gtk::Button*>(found)) {
      button->clicked();
    } else {
      clickAt(*found, 10, 10);
    }
    settle();
  }
  void tick(const std::string& name, bool on = true) {
    auto* box = dynamic_cast<Gtk::ToggleButton*>(byName(name));
    ASSERT_NE(box, nullptr) << name;
    box->set_active(on);
    settle();
  }

  std::vector<std::string> toasts() { return frame_.toasts(); }

  // Presses Tab until the control `name` has the focus; false after `limit` presses.
  bool tabTo(const std::string& name, int limit = 40) {
    for (int i = 0; i < limit; ++i) {
      if (focusName() == name) return true;
      // Another test's window on the shared display may take the X focus meanwhile.
      if (!frame_.window().property_is_active()) activate();
      key(GDK_KEY_Tab);
    }
    return focusName() == name;
  }

  // Light and dark, wide and compact, of what is on screen now (each palette once, light first: a symbolic
  // icon drawn in the dark palette keeps its colour when the palette goes back to light).
  void screenshots(const std::string& name) {
    for (const auto& [palette, mode] :
         {std::pair{"light", theme::ThemeMode::light}, std::pair{"dark", theme::ThemeMode::dark}}) {
      setPalette(mode);
      for (const auto& [size, width] : {std::pair{"wide", 1024}, std::pair{"compact", 380}}) {
        resize(width, 720);
        settle();
        frame_.screenshot("onboarding", name + "-" + size + "-" + palette);
      }
    }
    setPalette(theme::ThemeMode::light);
    resize(1024, 720);
    settle();
  }
  void screenshot(const std::string& name) { frame_.screenshot("onboarding", name); }

  engine::FakeClock clock;
  engine::ScopedClockOverride clockOverride{clock};
  FakeService service;
  std::shared_ptr<const AppLocalizations> texts;
  std::shared_ptr<FakeDesktopNotifications> notifications = std::make_shared<FakeDesktopNotifications>();
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
  std::shared_ptr<engine::Router> router;
  AuthTestContainer wired;

 private:
  SessionPresence session_;
  PostAuthGate gate_;
  ThemedWindow frame_;

  ThemedWindow& drivenWindow() override { return frame_; }
  const FakeService& drivenService() const override { return service; }
};

}  // namespace velmora::testing
