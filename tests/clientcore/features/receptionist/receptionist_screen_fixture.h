#pragma once

// The receptionist screens in a real window on the app's route table: the screens the feature registers,
// the real REST client of a container wired like the start-up's against the fake service on loopback, and
// the app's theme in the palette a test asks for. Pictures go to build/screenshots/receptionist/.

#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <source_location>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/widgets/app_page.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/receptionist/receptionist_screens.h"
#include "engine/async/fake_clock.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/screen_driver.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {

class ReceptionistScreensTest : public ::testing::Test, public SignedInScreens {
 protected:
  explicit ReceptionistScreensTest(const std::string& locale = "en", std::vector<engine::Override> extra = {})
      : SignedInScreens({.locale = locale,
                         .screens = receptionist::registerReceptionistScreens,
                         .overrides = std::move(extra),
                         .stillClock = true}) {
    show();
  }

  ~ReceptionistScreensTest() override { takeDown(); }

  void open(const std::string& location) {
    router->go("/settings");
    settle();
    router->push(location);
    settle();
  }
  // Scrolls the page named `page` so that the widget named `name` stands at the top of its view.
  void scrollTo(const std::string& page, const std::string& name) {
    auto* frame = dynamic_cast<widgets::AppPage*>(byName(page));
    Gtk::Widget* target = byName(name);
    ASSERT_NE(frame, nullptr) << page;
    ASSERT_NE(target, nullptr) << name;
    settle();
    int x = 0;
    int y = 0;
    target->translate_coordinates(frame->column(), 0, 0, x, y);
    Glib::RefPtr<Gtk::Adjustment> adjustment = frame->scroller().get_vadjustment();
    adjustment->set_value(std::min<double>(y, adjustment->get_upper() - adjustment->get_page_size()));
    settle();
  }
  // Each text is shown as the screen's catalog writes it and nowhere as the English catalog does: a text
  // left in English, or a part that reads another catalog than the screen's, fails at the caller's line.
  using CatalogText = std::function<std::string(const AppLocalizations&)>;
  void expectTheCatalogsWords(const std::vector<CatalogText>& shown,
                              std::source_location where = std::source_location::current()) {
    const std::shared_ptr<const AppLocalizations> english =
        i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
    for (const CatalogText& text : shown) {
      const std::string ours = text(*texts);
      const std::string theirs = text(*english);
      if (!showsText(ours)) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "\"" << ours << "\" is not shown";
      } else if (ours == theirs) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "the catalog writes \"" << ours << "\" as English does";
      }
      if (ours != theirs && showsText(theirs))
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "\"" << theirs << "\" shows in English";
    }
  }
  void screenshot(const std::string& name) { frame_.screenshot("receptionist", name); }
  // Light and dark, wide (1024) and compact (420).
  // With `target`, the page `page` is scrolled to it at each size.
  void pictures(const std::string& name, const std::string& page = "", const std::string& target = "") {
    for (const bool compact : {false, true}) {
      resize(compact ? 420 : 1024, 720);
      settle();
      if (!target.empty()) scrollTo(page, target);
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
};

// One number of the readiness snapshot, and the snapshot checked now with those numbers.
inline nlohmann::json readinessNumber(const char* phone, bool ready) {
  return {
      {"phone", phone}, {"label", ""}, {"purchased", true}, {"caller_ready", false}, {"did_ready", ready}};
}

inline nlohmann::json readiness(nlohmann::json numbers) {
  GDateTime* now = g_date_time_new_now_utc();
  gchar* text = g_date_time_format_iso8601(now);
  const std::string checkedAt(text);
  g_free(text);
  g_date_time_unref(now);
  nlohmann::json availability = nlohmann::json::object();
  nlohmann::json eligibility = nlohmann::json::object();
  for (const char* service : {"receptionist", "number_provision"}) {
    availability[service] = true;
    eligibility[service] = {{"eligible", true}};
  }
  return {{"user_id", "user-1"},
          {"checked_at", checkedAt},
          {"available_credits", 5},
          {"reserved_credits", 0},
          {"did_capacity", 1},
          {"numbers", std::move(numbers)},
          {"service_availability", availability},
          {"service_eligibility", eligibility}};
}

}  // namespace velmora::testing
