// The whole window with the keyboard alone, signed in as the demo account: every page pushed from the tabs
// starts with the focus on its first field or control (never on the pane it scrolls in), a Tab moves on to
// another control of the page, and Escape goes back to the tab, whose page then holds the focus again.

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/viewport.h>

#include <set>
#include <string>
#include <vector>

#include "clientcore/core/navigation/routes.h"
#include "clientcore/core/widgets/tap_target.h"
#include "clientcore/features/profile/profile_screen.h"
#include "engine/router/view/router_view.h"
#include "tests/clientcore/app/every_tab_tour.h"
#include "tests/clientcore/app/whole_window.h"
#include "tests/support/gtk_input.h"

namespace velmora {
namespace {

using testing::WholeWindow;

bool isField(Gtk::Widget& widget) {
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&widget)) return entry->get_editable();
  if (auto* text = dynamic_cast<Gtk::TextView*>(&widget)) return text->get_editable();
  return false;
}

// What the focus rests on, for the failure messages.
std::string described(Gtk::Widget* widget) {
  if (!widget) return "nothing";
  std::string out = G_OBJECT_TYPE_NAME(widget->gobj());
  if (!widget->get_name().empty()) out += " " + widget->get_name();
  return out;
}

// Why the focus is no place of `page` a user can work from, or empty when it is one.
std::string focusFault(Gtk::Widget* focus, Gtk::Widget* page) {
  if (!focus) return "nothing has the focus";
  if (!page) return "no page";
  if (!focus->get_mapped()) return "the focus is on a hidden " + described(focus);
  if (!focus->is_ancestor(*page)) return "the focus is outside the page, on " + described(focus);
  if (dynamic_cast<Gtk::ScrolledWindow*>(focus) || dynamic_cast<Gtk::Viewport*>(focus))
    return "the focus is on a scroll pane";
  return "";
}

// The pages the walk pushes over the Build tab: the forms and lists a keyboard user found starting on their
// scroll pane, then every page the tour of the tabs opens.
std::vector<std::string> walkedPages() {
  std::vector<std::string> pages{routes::jobCreate.str(),
                                 routes::jobs.str(),
                                 routes::inboundAgent("rcp_demo_salon"),
                                 routes::settingsReminders.str(),
                                 routes::settingsAiVoice.str(),
                                 routes::settingsAssistantTools.str(),
                                 routes::settingsBlockedNumbers.str(),
                                 routes::legalDataExport.str()};
  std::set<std::string> seen(pages.begin(), pages.end());
  for (const testing::TabStop& stop : testing::everyTabStop())
    for (const std::string& location : stop.pushed)
      if (seen.insert(location).second) pages.push_back(location);
  return pages;
}

TEST(KeyboardWalk, EveryPushedPageStartsOnAControlTabMovesOnAndEscapeComesBack) {
  WholeWindow window({.width = 1280, .height = 800});
  window.signIn();
  engine::RouterView& view = testing::routerViewOf(window);
  const auto focus = [&window] { return window.window().get_focus(); };
  const auto settledFault = [&] {
    std::string fault;
    testing::runMainLoopUntil(
        [&] {
          fault = focusFault(focus(), view.currentScreen());
          return fault.empty();
        },
        std::chrono::milliseconds(1500));
    return fault;
  };
  for (const std::string& location : walkedPages()) {
    SCOPED_TRACE(location);
    window.router().push(location);
    window.settle();
    EXPECT_EQ(settledFault(), "") << "at the start";
    // A form starts in its first field.
    if (location == routes::jobCreate.str()) {
      std::vector<Gtk::Widget*> fields = testing::findAll(
          *view.currentScreen(), [](Gtk::Widget& w) { return isField(w) && testing::reallyVisible(w); });
      ASSERT_FALSE(fields.empty());
      EXPECT_EQ(focus(), fields.front()) << "the focus is on " << described(focus());
    }
    Gtk::Widget* start = focus();
    window.frame().key(GDK_KEY_Tab);
    window.settle();
    EXPECT_NE(focus(), start) << "Tab stays on " << described(start);
    EXPECT_EQ(focusFault(focus(), view.currentScreen()), "") << "after a Tab";
    window.frame().key(GDK_KEY_Escape);
    window.settle();
    EXPECT_EQ(window.location(), routes::build.str()) << "Escape goes back";
    EXPECT_EQ(settledFault(), "") << "back on the Build tab";
    if (window.location() != routes::build.str()) window.go(routes::build.str());
  }
}

// The rail's Plan, another tab, then the You tab: the rail's row and the page show the same choice each time,
// whichever way the tab was entered.
TEST(YouTab, TheRailAndThePageShowOneChoice) {
  WholeWindow window({.width = 1280, .height = 800});
  window.signIn();
  // The row of that name on screen (the bottom bar's of a wide window is hidden).
  const auto shown = [&window](const std::string& name) -> widgets::TapTarget* {
    for (Gtk::Widget* found : testing::findAll(window.root(), [&](Gtk::Widget& w) {
           return w.get_name() == name && testing::reallyVisible(w);
         })) {
      if (auto* target = dynamic_cast<widgets::TapTarget*>(found)) return target;
      std::vector<widgets::TapTarget*> inside = testing::findAllOf<widgets::TapTarget>(*found);
      if (!inside.empty()) return inside.front();
    }
    return nullptr;
  };
  const auto tap = [&](const std::string& name) {
    widgets::TapTarget* target = shown(name);
    ASSERT_NE(target, nullptr) << name;
    target->tap();
    window.settle();
  };
  const auto railSays = [&](const std::string& name) {
    widgets::TapTarget* row = shown(name);
    return row && row->selectedState().value_or(false);
  };
  const auto shownPage = [&window]() -> int {
    for (Gtk::Widget* one : testing::findAll(window.root(), [](Gtk::Widget& w) {
           return w.get_name() == "profile.screen" && testing::reallyVisible(w);
         }))
      if (auto* screen = dynamic_cast<profile::ProfileScreen*>(one)) return screen->currentIndex();
    return -1;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    tap("nav.profile.plan");
    EXPECT_TRUE(railSays("nav.profile.plan"));
    EXPECT_EQ(shownPage(), 1);
    tap("nav.build");
    tap("nav.you");
    const bool overview = railSays("nav.profile.overview");
    EXPECT_NE(overview, railSays("nav.profile.plan")) << "the rail marks one row";
    EXPECT_EQ(shownPage(), overview ? 0 : 1) << "the page shows what the rail marks";
    if (round == 0) window.frame().screenshot("profile", "you-tab-after-plan-and-build");
  }
}

}  // namespace
}  // namespace velmora
