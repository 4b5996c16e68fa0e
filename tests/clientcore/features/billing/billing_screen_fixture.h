#pragma once

// The billing screens and sheets in a real window on the app's route table: the screens
// registerBillingScreens adds, the real REST client of a container wired like the start-up's
// (AuthTestContainer) against the fake service on loopback, the recording URL launcher in place of the
// desktop's, the numbers feature's keep sheet for the plan changes that take number slots away, the
// notification host around the router's view, and the app's theme in the palette a test asks for.
// Screenshots go to build/screenshots/billing/.

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/features/billing/billing_screens.h"
#include "clientcore/features/billing/widgets/plan_change_sheet.h"
#include "clientcore/features/numbers/widgets/number_keep_sheet.h"
#include "engine/async/fake_clock.h"
#include "engine/async/spawn.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/recording_url_launcher.h"
#include "tests/support/run_until_done.h"
#include "tests/support/screen_driver.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

// The URL launcher the screens are wired with, made before them.
struct BillingScreensFakes {
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
};

class BillingScreensTest : public ::testing::Test, protected BillingScreensFakes, public SignedInScreens {
 protected:
  explicit BillingScreensTest(const std::string& locale = "en")
      : SignedInScreens(
            {.locale = locale,
             .screens = billing::registerBillingScreens,
             .overrides =
                 {engine::overrideWithValue(urlLauncherProvider,
                                            std::shared_ptr<engine::platform::UrlLauncher>(launcher)),
                  // The plan change asks the numbers feature's sheet which numbers stay, as in the app.
                  engine::overrideWithValue(widgets::numberKeepChooserProvider,
                                            numbers::numberKeepChooser())},
             .stillClock = true,
             .textDirection = false}) {
    show();
  }

  ~BillingScreensTest() override { takeDown(); }

  void open(const std::string& location) {
    router->go("/settings");
    settle();
    router->push(location);
    settle();
  }

  // Runs the poll delays of a followed change, one second of the engine clock at a time, until `ready`
  // holds (at most the eight delays' two minutes and a little more).
  void pollUntil(const std::function<bool()>& ready) {
    for (int second = 0; second < 150 && !ready(); ++second) {
      clock.advance(std::chrono::seconds(1));
      runMainLoopUntil(
          [&] {
            settle();
            return ready();
          },
          std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(ready()) << "the followed change did not end";
  }

  bool showsName(const std::string& name) {
    Gtk::Widget* found = byName(name);
    return found && reallyVisible(*found);
  }
  std::string labelOf(const std::string& name) {
    Gtk::Widget* found = byName(name);
    if (auto* label = dynamic_cast<Gtk::Label*>(found)) return label->get_text();
    if (auto* button = dynamic_cast<Gtk::Button*>(found)) {
      for (Gtk::Label* inner : findAllOf<Gtk::Label>(*button)) {
        if (!inner->get_text().empty()) return inner->get_text();
      }
    }
    return {};
  }
  bool sensitive(const std::string& name) {
    Gtk::Widget* found = byName(name);
    return found && found->is_sensitive();
  }

  // Opens the plan change sheet over the current screen; its result lands in `sheetResult`.
  void openSheet(billing::PlanChangeSheetInput input) {
    sheetDone = false;
    sheetResult.reset();
    widgets::ModalContext modal{router->rootNavigator(), texts, screen()};
    engine::spawn(
        [](BillingScreensTest* self, widgets::ModalContext modal,
           billing::PlanChangeSheetInput input) -> engine::Task<void> {
          engine::Task<std::optional<billing::PlanChangeFlowResult>> showing =
              billing::showPlanChangeSheet(modal, self->wired.container, std::move(input));
          self->sheetResult = co_await std::move(showing);
          self->sheetDone = true;
        }(this, modal, std::move(input)),
        "plan change sheet");
    settle();
  }
  // The sheet's finished result (fails the test for another kind).
  billing::PlanChangeFinished finished() {
    EXPECT_TRUE(sheetDone);
    EXPECT_TRUE(sheetResult && std::holds_alternative<billing::PlanChangeFinished>(*sheetResult));
    if (!sheetResult || !std::holds_alternative<billing::PlanChangeFinished>(*sheetResult)) return {};
    return std::get<billing::PlanChangeFinished>(*sheetResult);
  }

  void screenshot(const std::string& name) { frame_.screenshot("billing", name); }
  // Both palettes, compact and wide, of what is on screen now.
  void screenshots(const std::string& name) {
    for (const auto& [width, size] : {std::pair{1024, "wide"}, std::pair{420, "compact"}}) {
      resize(width, 720);
      for (const auto& [mode, palette] :
           {std::pair{theme::ThemeMode::light, "light"}, std::pair{theme::ThemeMode::dark, "dark"}}) {
        setPalette(mode);
        screenshot(name + "-" + size + "-" + palette);
      }
    }
    setPalette(theme::ThemeMode::light);
    resize(1024, 720);
  }

  std::string focusName() {
    for (Gtk::Widget* at = frame_.window().get_focus(); at; at = at->get_parent()) {
      const std::string name = at->get_name();
      if (name.find('.') != std::string::npos || name.rfind("keep-", 0) == 0) return name;
    }
    return {};
  }

  bool sheetDone = false;
  std::optional<billing::PlanChangeFlowResult> sheetResult;
};

}  // namespace velmora::testing
