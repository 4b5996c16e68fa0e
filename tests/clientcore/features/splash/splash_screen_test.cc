// The start-up screen in a real window on a container like the program's against the fake service: once on
// screen it goes where the stored state says, replacing itself: a signed-out person to sign-in, an unfinished
// verification back to it with its address.
#include "clientcore/features/splash/splash_screen.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "engine/router/view/gtk_screen.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/fake_service.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::splash {
namespace {

TEST(SplashScreen, GoesWhereTheStoredStateSaysInPlaceOfItself) {
  struct Case {
    const char* name;
    std::optional<std::string> pendingEmail;
    const char* location;
  };
  const Case cases[] = {{"signed out", std::nullopt, "/login"},
                        {"an unfinished verification", std::string("ada@example.com"), "/verify"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeService service;
    testing::AuthTestContainer wired(
        service, {engine::overrideWithValue(apiClientSettingsProvider,
                                            std::make_shared<const ApiClientSettings>(
                                                ApiClientSettings{service.baseUrl() + "/api/v1"}))});
    // Both keys are needed: a pending type without its address counts as no verification and leads
    // to sign-in.
    if (c.pendingEmail) {
      wired.preferences->setString("pending_verify_type", "email");
      wired.preferences->setString("pending_verify_email", *c.pendingEmail);
    }
    const std::shared_ptr<const AppLocalizations> texts = i18n::lookupAppLocalizations(i18n::Locale("en"));

    // Where the splash sent the person, with what it handed over.
    std::optional<std::string> address;
    // Serves both destinations. The address is set only if the splash passed a string along, so
    // for a signed-out person it stays empty, which matches that case's missing pending email.
    const auto page = [&](engine::Router&, const engine::RouterState& state) -> Gtk::Widget* {
      if (const std::string* email = state.extraAs<std::string>()) address = *email;
      return Gtk::make_managed<Gtk::Label>(state.path());
    };
    engine::RouterConfig config;
    config.routes.push_back(
        engine::GoRoute{.path = "/splash",
                        .screen = engine::gtkScreen([&](engine::Router& router, const engine::RouterState&) {
                          return Gtk::make_managed<SplashScreen>(router, wired.container, *texts);
                        })});
    config.routes.push_back(engine::GoRoute{.path = "/login", .screen = engine::gtkScreen(page)});
    config.routes.push_back(engine::GoRoute{.path = "/verify", .screen = engine::gtkScreen(page)});
    config.initialLocation = "/splash";
    // Declared after the container, the texts and the address that its routes capture by
    // reference, so it is destroyed before them.
    engine::Router router(std::move(config));

    testing::ThemedWindow frame;
    frame.show(router, 800, 600);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return router.location() == c.location; }));
    // The location can change before the navigation has finished its remaining work, so the loop
    // is drained before the history is checked.
    testing::drainMainLoop();
    EXPECT_FALSE(router.canPop()) << "the splash stays below the page it opened";
    EXPECT_EQ(address, c.pendingEmail);
    // Neither case stores an access token, so the flag is false even while a verification is
    // pending.
    EXPECT_EQ(wired.container.read(sessionPresenceProvider)->present(), false);
    frame.takeDown();
  }
}

}  // namespace
}  // namespace velmora::splash
