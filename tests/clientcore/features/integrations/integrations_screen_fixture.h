#pragma once

// The integrations screens in a real window on the app's route table, against the fake service serving the
// development account's integrations (tests/support/dev_service/dev_integrations.h: servers, catalog,
// accounts, keys and grants, all changing as the screens act), with a profile of its own. The browser is a
// recording launcher; the sign-ins' return links are taken from what the service announces. Pictures go to
// build/screenshots/integrations/.

#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/integration_return.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/integrations/integrations_screens.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/dev_service/dev_account_seed.h"
#include "tests/support/dev_service/dev_integrations.h"
#include "tests/support/dev_service/dev_pictures.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"
#include "tests/support/screen_driver.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

// The URL launcher and the registry of pending returns the screens are wired with, made before them.
struct IntegrationsFakes {
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
  std::shared_ptr<IntegrationReturn> returns = std::make_shared<IntegrationReturn>("app.example.com");

  std::vector<engine::Override> withOverrides(std::vector<engine::Override> extra) {
    extra.push_back(engine::overrideWithValue(urlLauncherProvider, launcher));
    extra.push_back(engine::overrideWithValue(integrationReturnProvider, returns));
    return extra;
  }
};

class IntegrationsScreensTest : public ::testing::Test, protected IntegrationsFakes, public SignedInScreens {
 protected:
  explicit IntegrationsScreensTest(const std::string& locale = "en", std::vector<engine::Override> extra = {})
      : SignedInScreens({.locale = locale,
                         .screens = integrations::registerIntegrationsScreens,
                         .overrides = withOverrides(std::move(extra)),
                         .stillClock = true}) {
    profile =
        dev_seed::profile(dev_seed::Identity{"user-1", "demo@example.com", "Demo", "2026-01-01T00:00:00Z"});
    auto pictures = std::make_shared<dev_pictures::DevPictures>(service);
    dev_integrations::registerIntegrationEndpoints(
        service, "/api/v1",
        {.authorize = [](const RecordedRequest&, FakeReply&) { return true; },
         .profile = [this]() -> nlohmann::json& { return profile; },
         .announce = [this](const std::string& line) { announced.push_back(line); },
         .pictureUrl = [pictures](const std::string& name) { return pictures->urlOf(name); }});
    service.onGet("/api/v1/me/profile",
                  [this](const RecordedRequest&, FakeReply& reply) { reply.json(profile); });
    show();
  }

  ~IntegrationsScreensTest() override { takeDown(); }

  // The return link of the latest sign-in the service started.
  std::string lastReturnLink() const {
    for (auto line = announced.rbegin(); line != announced.rend(); ++line) {
      const auto start = line->find("velmora://");
      if (start != std::string::npos) return line->substr(start, line->find(' ', start) - start);
    }
    return {};
  }

  void open(const std::string& location) {
    router->go("/settings");
    settle();
    router->push(location);
    settle();
  }
  // Presses the button that shows `text` (in a dialog or sheet too).
  void clickText(const std::string& text) {
    Gtk::Widget* found = findByText(frame_.window(), text);
    ASSERT_NE(found, nullptr) << text;
    for (Gtk::Widget* at = found; at; at = at->get_parent()) {
      if (auto* button = dynamic_cast<Gtk::Button*>(at)) {
        button->clicked();
        settle();
        return;
      }
    }
    FAIL() << "no button shows " << text;
  }
  std::string focusName() {
    for (Gtk::Widget* at = frame_.window().get_focus(); at; at = at->get_parent()) {
      const std::string name = at->get_name();
      if (name.find('.') != std::string::npos || name.find('-') != std::string::npos) return name;
    }
    return {};
  }
  void screenshot(const std::string& name) { frame_.screenshot("integrations", name); }
  // Light and dark, wide (1024) and compact (420).
  void pictures(const std::string& name) {
    for (const bool compact : {false, true}) {
      resize(compact ? 420 : 1024, 720);
      settle();
      for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        frame_.setPalette(mode);
        settle();
        screenshot(name + (compact ? "-compact" : "-wide") +
                   (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
    }
    frame_.setPalette(theme::ThemeMode::light);
    resize(1024, 720);
    settle();
  }

  nlohmann::json profile;
  std::vector<std::string> announced;
};

}  // namespace velmora::testing
