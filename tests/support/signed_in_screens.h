#pragma once

// SignedInScreens: the app's routes in a real window against the fake service, with a user signed in, for the
// screen tests of the features: a container wired as the start-up wires the account service
// (AuthTestContainer) and pointed at the fake service, the screens the test registers on the app's router,
// the session's access token in the keyring, and the router's view in a ThemedWindow. A fixture derives from
// it beside ::testing::Test and drives the window through ScreenDriver; its constructor names what the
// screens are built with, serves what they ask for, then shows the window; its destructor takes the window
// down while what the service's handlers read still stands.
//
//   class JobsScreensTest : public ::testing::Test, public testing::SignedInScreens {
//    protected:
//     JobsScreensTest() : SignedInScreens({.screens = jobs::registerJobsScreens}) {
//       service.onGet("/api/v1/me/jobs", ...);
//       show();
//     }
//     ~JobsScreensTest() override { takeDown(); }
//   };
//
// Fakes that the overrides hand to the screens and that the tests read (a URL launcher, a file selector) are
// made before this base: in a base of their own listed ahead of it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_tokens.h"
#include "clientcore/core/auth/post_auth_gate.h"
#include "clientcore/core/auth/session_presence.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/navigation/screen_registry.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "engine/async/clock.h"
#include "engine/async/fake_clock.h"
#include "engine/router/router.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/fake_time.h"
#include "tests/support/run_until_done.h"
#include "tests/support/screen_driver.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

class SignedInScreens : public ScreenDriver {
 public:
  struct Setup {
    // The catalog the screens show.
    std::string locale = "en";
    // Registers the screens the test shows; every other route shows its placeholder page.
    std::function<void(ScreenRegistry&)> screens;
    // Providers wired beside the service's address and the texts.
    std::vector<engine::Override> overrides;
    // The engine clock of every timer stands still (on `clock`) until the test advances it.
    bool stillClock = false;
    // The screens take the locale's text direction (left to right again after the test); false leaves the
    // direction to the test.
    bool textDirection = true;
    // The signed-in user's id in the keyring beside the access token ("" keeps only the token).
    std::string userId;
    // The primary tabs' scaffold reads the container's providers, as in the program (the sidebar state, the
    // quick actions); false: it only navigates.
    bool scaffoldProviders = false;
  };

  explicit SignedInScreens(Setup setup)
      : clock(setup.stillClock),
        texts(i18n::lookupAppLocalizations(i18n::parseLocaleTag(setup.locale))),
        wired(service, overrides(std::move(setup.overrides))),
        textDirection_(setup.textDirection) {
    if (textDirection_) widgets::applyTextDirection(i18n::parseLocaleTag(setup.locale));
    session_.set(true);
    auto screens = std::make_shared<ScreenRegistry>(wired.container);
    if (setup.screens) setup.screens(*screens);
    router = std::shared_ptr<engine::Router>(
        makeAppRouter(AppRouterSetup{.session = &session_,
                                     .gate = &gate_,
                                     .texts = texts,
                                     .screens = std::move(screens),
                                     .container = setup.scaffoldProviders ? &wired.container : nullptr}));
    wired.routeSessionEvents(*router);
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
    if (!setup.userId.empty())
      runUntilDone(wired.keyring->write(std::string(AuthTokens::kUserIdKey), setup.userId));
  }

  ~SignedInScreens() override {
    takeDown();
    if (textDirection_) widgets::applyTextDirection(i18n::parseLocaleTag("en"));
  }

  SignedInScreens(const SignedInScreens&) = delete;
  SignedInScreens& operator=(const SignedInScreens&) = delete;

 protected:
  // Shows the routes in the window at `width` x `height` and lets it settle.
  void show(int width = 1024, int height = 720) {
    frame_.show(*router, width, height, texts);
    settle();
  }

  // Takes the window down, then the session's routes and the router (again: nothing).
  void takeDown() {
    frame_.takeDown();
    wired.routes.reset();
    router.reset();
  }

  ThemedWindow& drivenWindow() override { return frame_; }
  const FakeService& drivenService() const override { return service; }

  // The clock of the screens' timers when the setup stills it.
  FakeTime clock;

 private:
  std::vector<engine::Override> overrides(std::vector<engine::Override> extra) {
    std::vector<engine::Override> all{
        engine::overrideWithValue(
            apiClientSettingsProvider,
            std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})),
        engine::overrideWithValue(i18n::screenLocalizationsProvider, texts)};
    for (engine::Override& one : extra) all.push_back(std::move(one));
    return all;
  }

 protected:
  FakeService service;
  std::shared_ptr<const AppLocalizations> texts;

 private:
  SessionPresence session_;
  PostAuthGate gate_;

 protected:
  AuthTestContainer wired;
  std::shared_ptr<engine::Router> router;
  ThemedWindow frame_;

 private:
  bool textDirection_;
};

}  // namespace velmora::testing
