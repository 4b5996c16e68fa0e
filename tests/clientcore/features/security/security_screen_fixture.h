#pragma once

// The security screens in a real window on the app's route table: the screens registerSecurityScreens adds,
// the real account service and REST client of a container wired like the start-up's (AuthTestContainer)
// against the fake service on loopback, the desktop clipboard of the clipboard plugin, the notification
// host around the router's view, and the app's theme in the palette a test asks for. Screenshots go to
// build/screenshots/security/.

#include <gtest/gtest.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/platform/secret_clipboard.h"
#include "clientcore/core/widgets/modal_layer.h"
#include "clientcore/features/security/security_screens.h"
#include "engine/async/fake_clock.h"
#include "plugins/clipboard/gtk_clipboard_service.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"
#include "tests/support/screen_driver.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

// The clipboard and the URL launcher the screens are wired with, made before them.
struct SecurityFakes {
  std::shared_ptr<plugins::GtkClipboardService> clipboard = std::make_shared<plugins::GtkClipboardService>();
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();

  // These, then the test's own overrides (`extra`).
  std::vector<engine::Override> withFixture(std::vector<engine::Override> extra) {
    std::vector<engine::Override> all{
        engine::overrideWithValue(securityClipboardProvider, clipboard),
        engine::overrideWithValue(urlLauncherProvider,
                                  std::shared_ptr<engine::platform::UrlLauncher>(launcher))};
    for (engine::Override& one : extra) all.push_back(std::move(one));
    return all;
  }
};

class SecurityScreensTest : public ::testing::Test, protected SecurityFakes, public SignedInScreens {
 protected:
  // `locale`: the catalog the screens show (the text direction is the test's to set before). `more` registers
  // further screens beside the security ones, `extra` overrides more providers; the pictures go to
  // build/screenshots/<folder>/.
  explicit SecurityScreensTest(const std::string& locale = "en", std::string folder = "security",
                               const std::function<void(ScreenRegistry&)>& more = {},
                               std::vector<engine::Override> extra = {})
      : SignedInScreens({.locale = locale,
                         .screens =
                             [&more](ScreenRegistry& screens) {
                               security::registerSecurityScreens(screens);
                               if (more) more(screens);
                             },
                         .overrides = withFixture(std::move(extra)),
                         .stillClock = true,
                         .textDirection = false}),
        folder_(std::move(folder)) {
    show();
  }

  ~SecurityScreensTest() override { takeDown(); }

  // Goes to `location` (from the settings page below it, so that back has somewhere to go) and waits until
  // nothing more arrives.
  void open(const std::string& location, std::any extra = {}) {
    router->go("/settings");
    settle();
    router->push(location, std::move(extra));
    settle();
  }

  // Serves `path` with what `body` gives while `status` is 200, and fails with `status` otherwise.
  void serveUnlessFailing(const std::string& path, const int& status, std::function<nlohmann::json()> body) {
    service.onGet(path, [&status, body = std::move(body)](const RecordedRequest&, FakeReply& reply) {
      if (status != 200) {
        reply.json({{"error", "down"}}, status);
        return;
      }
      reply.json(body());
    });
  }

  // Asks for a removal through the button `remove`, sees `question`, and cancels: nothing is deleted.
  void cancelRemoval(const std::string& remove, const std::string& question, const std::string& path) {
    clickName(remove);
    ASSERT_TRUE(showsText(question));
    click(*findButton(screen(), "Cancel"));
    EXPECT_TRUE(requestsTo("DELETE", path).empty());
  }

  // A list refreshed (F5) while its service fails shows `error` and keeps its rows (`row` among them) below.
  void refreshFailsKeeping(const std::string& error, const std::string& row) {
    key(GDK_KEY_F5);
    waitFor([&] { return showsText(error); });
    EXPECT_NE(byName(row), nullptr) << row;
  }

  void screenshot(const std::string& name) { frame_.screenshot(folder_, name); }

  // Both palettes of what is on screen now.
  void screenshots(const std::string& name) {
    setPalette(theme::ThemeMode::light);
    screenshot(name + "-light");
    setPalette(theme::ThemeMode::dark);
    screenshot(name + "-dark");
    setPalette(theme::ThemeMode::light);
  }

  // The backup codes of the grid named `name`: two columns filled row by row, each code a selectable label
  // in the monospace face, named by its position.
  void expectBackupCodeGrid(const std::string& name, const std::vector<std::string>& codes) {
    auto* grid = dynamic_cast<Gtk::Grid*>(byName(name));
    ASSERT_NE(grid, nullptr) << name;
    std::vector<Gtk::Label*> labels;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const int index = static_cast<int>(i);
      auto* label = dynamic_cast<Gtk::Label*>(grid->get_child_at(index % 2, index / 2));
      ASSERT_NE(label, nullptr) << i;
      EXPECT_EQ(label->get_text(), codes[i]);
      EXPECT_TRUE(label->get_selectable()) << i;
      const std::string family = label->get_style_context()->get_font().get_family();
      EXPECT_NE(family.find("Mono"), std::string::npos) << i << ": " << family;
      EXPECT_EQ(accessibleId(*label), name + "." + std::to_string(i));
      labels.push_back(label);
    }
    EXPECT_EQ(grid->get_children().size(), codes.size());
    if (labels.size() >= 3) {
      // Side by side in the first row, the first at the start of the reading direction; the third code
      // under the first.
      const bool rightToLeft = grid->get_direction() == Gtk::TEXT_DIR_RTL;
      EXPECT_EQ(labels[0]->get_allocation().get_y(), labels[1]->get_allocation().get_y());
      EXPECT_EQ(labels[0]->get_allocation().get_x() < labels[1]->get_allocation().get_x(), !rightToLeft);
      EXPECT_EQ(labels[2]->get_allocation().get_x(), labels[0]->get_allocation().get_x());
      EXPECT_GT(labels[2]->get_allocation().get_y(), labels[0]->get_allocation().get_y());
    }
  }

  std::string folder_;
  // The engine clock of every timer the screens start (notifications, the clipboard's 60 s): it stands
  // still until a test advances it, so nothing leaves the screen while a test looks at it.
};

}  // namespace velmora::testing
