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
#include "tests/support/signed_in_screens.h"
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

// The desktop notifications and the URL launcher the screens are wired with, made before them.
struct OnboardingFakes {
  std::shared_ptr<FakeDesktopNotifications> notifications = std::make_shared<FakeDesktopNotifications>();
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();

  // The test's own overrides (`first`), then these.
  std::vector<engine::Override> withFixture(std::vector<engine::Override> first) {
    first.push_back(engine::overrideWithValue(
        notificationPermissionProvider, std::make_shared<NotificationPermissionService>(notifications)));
    first.push_back(engine::overrideWithValue(urlLauncherProvider,
                                              std::shared_ptr<engine::platform::UrlLauncher>(launcher)));
    return first;
  }
};

class OnboardingScreensTest : public ::testing::Test, protected OnboardingFakes, public SignedInScreens {
 protected:
  // `extra`: the test's own overrides (a call engine), taken before the fixture's. `scaffoldProviders`: the
  // primary tabs' scaffold reads the providers, as in the program (the sidebar state, the quick actions, the
  // way back to a workflow above the profile's pages).
  explicit OnboardingScreensTest(const std::string& locale = "en", std::vector<engine::Override> extra = {},
                                 bool scaffoldProviders = false)
      : SignedInScreens({.locale = locale,
                         .screens =
                             [](ScreenRegistry& screens) {
                               onboarding::registerOnboardingScreens(screens);
                               legal::registerLegalScreens(screens);
                             },
                         .overrides = withFixture(std::move(extra)),
                         .stillClock = true,
                         .textDirection = false,
                         .userId = "user-1",
                         .scaffoldProviders = scaffoldProviders}) {
    service.onPost("/api/v1/me/profile", [](const RecordedRequest&, FakeReply& reply) { reply.json({}); });
    show();
  }

  ~OnboardingScreensTest() override { takeDown(); }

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
};

}  // namespace velmora::testing
