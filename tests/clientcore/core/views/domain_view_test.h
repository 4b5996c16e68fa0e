#pragma once

// The fixture of the domain elements' widget tests: a real window with the app's theme, router and
// notification host (with the pages the tool item opener pushes), and a provider container wired like the
// start-up's whose API client talks to the fake service. The test stands for the screen: it hands the views
// the window's navigator and router (navigation()). The desktop's URL launcher is a recording fake. The
// engine runs on a fake clock, so debounces and expiry move only when a test says so.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/views/tool_item_navigation.h"
#include "engine/async/fake_clock.h"
#include "engine/state/ref.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/clientcore/core/views/domain_answers.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/fake_time.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"

namespace velmora::testing {

class DomainViewTest : public ::testing::Test {
 protected:
  // `extra`: overrides of the test's own, which take the place of the fixture's.
  explicit DomainViewTest(std::vector<engine::Override> extra = {}, int width = 1024, bool animations = false)
      : window(width, 720, animations, {"/conversation/:id", "/job/:id", "/job-templates", "/contacts/edit"}),
        wired(service, wiring(std::move(extra))) {
    runUntilDone(wired.keyring->write(std::string(AuthTokens::kAccessTokenKey), "access-1"));
  }

  // Puts `widget` (managed) on the page, for a widget that may show nothing at all.
  template <typename W>
  W& place(W* widget) {
    auto& box = dynamic_cast<Gtk::Box&>(window.page());
    for (Gtk::Widget* child : box.get_children()) box.remove(*child);
    box.pack_start(*widget, Gtk::PACK_EXPAND_WIDGET);
    widget->show_all();
    window.settle();
    return *widget;
  }

  // The messages on screen: the toasts of a wide window, the snack bar of a compact one.
  std::vector<std::string> notifications() {
    std::vector<std::string> out;
    for (widgets::ToastView* toast : window.host().toasts()) out.push_back(toast->message());
    if (widgets::SnackBarView* bar = window.host().snackBar()) out.push_back(bar->message());
    return out;
  }

  // What a screen gives the rows it shows: the window's root navigator, and pushes on the window's router.
  widgets::ToolItemNavigation navigation() {
    engine::Router& router = window.router();
    return {&router.rootNavigator(), [&router](const std::string& location, std::any extra) {
              (void)router.push(location, std::move(extra));
            }};
  }

  // Whether `text` stands in a visible label or button below `root`.
  static bool shows(Gtk::Widget& root, const std::string& text) {
    Gtk::Widget* found = findByText(root, text);
    return found && reallyVisible(*found);
  }

  testing::FakeTime clock;
  PageTestWindow window;
  FakeService service;
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
  AuthTestContainer wired;
  engine::Ref ref{wired.container};
  std::shared_ptr<ApiClient> api = wired.container.read(apiClientProvider);
  std::shared_ptr<SessionPresence> presence = wired.container.read(sessionPresenceProvider);
  std::shared_ptr<const AppLocalizations> texts = englishTexts();

 private:
  std::vector<engine::Override> wiring(std::vector<engine::Override> extra) {
    std::vector<engine::Override> all = std::move(extra);
    all.push_back(engine::overrideWithValue(
        apiClientSettingsProvider,
        std::make_shared<const ApiClientSettings>(ApiClientSettings{service.baseUrl() + "/api/v1"})));
    all.push_back(engine::overrideWithValue(urlLauncherProvider,
                                            std::shared_ptr<engine::platform::UrlLauncher>(launcher)));
    return all;
  }

  static std::shared_ptr<const AppLocalizations> englishTexts() {
    static const std::shared_ptr<const AppLocalizations> english =
        i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
    return english;
  }
};

}  // namespace velmora::testing
