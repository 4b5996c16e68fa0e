// The You tab in the whole window (signed in as the demo account): the rail's rows under You and the
// profile page keep one state, whichever way the tab is entered.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clientcore/app/chrome/glass_navigation_rail.h"
#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/profile/profile_screen.h"
#include "tests/clientcore/app/whole_window.h"
#include "tests/support/gtk_input.h"

namespace velmora {
namespace {

// The one shown widget of that name, or null.
Gtk::Widget* shownByName(Gtk::Widget& root, const std::string& name) {
  for (Gtk::Widget* found : testing::findAll(
           root, [&](Gtk::Widget& w) { return w.get_name() == name && testing::reallyVisible(w); }))
    return found;
  return nullptr;
}

widgets::TapTarget* shownTarget(Gtk::Widget& root, const std::string& name) {
  Gtk::Widget* found = shownByName(root, name);
  if (!found) return nullptr;
  if (auto* target = dynamic_cast<widgets::TapTarget*>(found)) return target;
  auto targets = testing::findAllOf<widgets::TapTarget>(*found);
  return targets.empty() ? nullptr : targets.front();
}

profile::ProfileScreen* shownProfile(Gtk::Widget& root) {
  return dynamic_cast<profile::ProfileScreen*>(shownByName(root, "profile.screen"));
}

TEST(YouTabRail, TheRailRowAndThePageAgreeAfterAnotherTab) {
  for (const int width : {1280, 700}) {
    SCOPED_TRACE(width);
    testing::WholeWindow window({.width = width, .height = 800});
    window.signIn();
    // A click on the rail's row of that name.
    const auto tap = [&](const std::string& name) {
      auto rails = testing::findAllOf<widgets::GlassNavigationRail>(window.root());
      ASSERT_FALSE(rails.empty());
      widgets::TapTarget* target = shownTarget(*rails.front(), name);
      ASSERT_NE(target, nullptr) << name;
      Gtk::Widget& face = *target;
      testing::clickAt(face, face.get_allocated_width() / 2, face.get_allocated_height() / 2);
      window.settle();
    };
    // Which of the two rows under You is selected (empty while neither is), and which page the screen shows.
    const auto railRow = [&]() -> std::string {
      std::string rows;
      auto rails = testing::findAllOf<widgets::GlassNavigationRail>(window.root());
      if (rails.empty()) return "no rail";
      for (const char* name : {"nav.profile.overview", "nav.profile.plan"}) {
        widgets::TapTarget* row = shownTarget(*rails.front(), name);
        if (row && row->selectedState() == std::optional<bool>(true)) rows += name;
      }
      return rows;
    };
    const auto pageRow = [&]() -> std::string {
      profile::ProfileScreen* page = shownProfile(window.root());
      if (!page) return "no page";
      return page->currentIndex() == 1 ? "nav.profile.plan" : "nav.profile.overview";
    };
    // Each way into the tab, from the Build tab after the rail's Plan.
    const std::vector<std::pair<std::string, std::function<void()>>> entries = {
        {"the rail's You", [&] { tap("nav.you"); }},
        {"the rail's Overview", [&] { tap("nav.profile.overview"); }},
        {"the rail's Plan", [&] { tap("nav.profile.plan"); }},
        {"a link to the plan", [&] { window.go(routes::profileTab(1)); }},
        {"a link to the tab", [&] { window.go(routes::profile.str()); }},
    };
    for (const auto& [way, enter] : entries) {
      SCOPED_TRACE(way);
      tap("nav.profile.plan");
      EXPECT_EQ(railRow(), "nav.profile.plan");
      EXPECT_EQ(pageRow(), "nav.profile.plan");
      tap("nav.build");
      ASSERT_EQ(window.location(), routes::build.str());
      enter();
      EXPECT_NE(railRow(), "");
      EXPECT_EQ(pageRow(), railRow()) << "the page shows the row the rail selects";
    }
    window.frame().screenshot("shell", "you-tab-after-build");
  }
}

}  // namespace
}  // namespace velmora
