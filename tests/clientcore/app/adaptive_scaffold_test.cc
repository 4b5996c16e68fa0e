// The primary-tab scaffold in a real window on the app's router: the layout at each size-class boundary while
// the window is resized, tab selection and re-selection (each tab at its own location, its root kept alive),
// the pages across layouts, the rail's sub-destinations and the sub-rows a location names, keyboard operation
// of the bar and the rail, and pictures of both layouts in both palettes (build/screenshots/scaffold/).
#include "clientcore/app/adaptive_scaffold.h"

#include <gtest/gtest.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/app/chrome/actions_fab.h"
#include "clientcore/app/chrome/bottom_bar.h"
#include "clientcore/app/chrome/glass_navigation_rail.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/navigation/app_destinations.h"
#include "clientcore/core/navigation/app_navigation.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/activity_header.h"
#include "clientcore/core/views/state/activity_header_layout.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/tools_tray.h"
#include "clientcore/core/widgets/velmora_logo.h"
#include "clientcore/features/activity/activity_screen.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora {
namespace {

using adaptive::WindowSizeClass;
using testing::drainMainLoop;
using testing::runMainLoopUntil;

// The app's router shown in a themed window 720 px high, starting at "/build" with English texts,
// so the labels the tests compare are fixed. The accessors that look for widgets settle the window
// first; location() and router() do not, so a test that needs the layout after a navigation calls
// settle() itself.
class ScaffoldWindow {
 public:
  explicit ScaffoldWindow(int width, theme::ThemeMode mode = theme::ThemeMode::light) : frame_(mode) {
    // The session is present before the first go, so the router finds it when it resolves
    // "/build".
    session_.set(true);
    router_ = makeAppRouter(
        AppRouterSetup{.session = &session_, .gate = &gate_, .texts = texts_, .windowWidth = [this] {
                         // Read at each call, so the router gets the width after a resize and not
                         // the one the window started with.
                         return frame_.window().get_width();
                       }});
    router_->go("/build");
    frame_.show(*router_, width, 720);
    settle();
  }
  // The view lets go of the router before the router is released. router_ is declared after
  // frame_, so the implicit order of destruction would free the router first, while the window
  // still showed it.
  ~ScaffoldWindow() {
    frame_.takeDown();
    router_.reset();
  }

  void settle() { frame_.settle(); }
  void resize(int width) { frame_.resize(width, 720); }
  // Asks the view for the frame of each shell route, from the first entry of the stack on, and
  // returns the first one that is an AdaptiveScaffold. The cast passes over null and over frames
  // of another type. With none found it throws, so the test ends with a message and not with a
  // null reference.
  AdaptiveScaffold& scaffold() {
    settle();
    for (const engine::StackEntry& entry : router_->stack()) {
      for (const engine::ShellRoute* shell : entry.shells) {
        if (auto* frame = dynamic_cast<AdaptiveScaffold*>(frame_.view().frameFor(shell))) return *frame;
      }
    }
    throw std::logic_error("no scaffold on screen");
  }
  // The tab `index` of whichever navigation the window's width shows: the bottom bar or the rail.
  widgets::TapTarget& tab(int index) {
    // Both navigations number the tabs alike: 0 Build, 1 Activity, 2 Phone, 3 You. The choice is
    // made at the time of the call, so after a resize across 600 px the tab must be asked for
    // again.
    AdaptiveScaffold& s = scaffold();
    return s.layout() == ScaffoldLayout::bottomBar ? s.bottomBar().tab(index) : s.rail().destination(index);
  }
  // Clicks at (10, 10) within the widget, which therefore has to be on screen and larger than
  // that. The window is settled afterwards, so the caller sees the result of the click.
  void click(Gtk::Widget& widget) {
    testing::clickAt(widget, 10, 10);
    settle();
  }
  // Takes no target widget: the tests give the focus to the widget they mean before they send a
  // key.
  void key(guint keyval) { frame_.key(keyval); }
  std::string location() const { return router_->location(); }
  engine::Router& router() { return *router_; }
  Gtk::Window& window() { return frame_.window(); }
  Gtk::Widget* focus() { return frame_.window().get_focus(); }
  // The router view's screen of the page on top.
  Gtk::Widget* currentScreen() {
    settle();
    return frame_.view().currentScreen();
  }
  void screenshot(const std::string& name) { frame_.screenshot("scaffold", name); }

 private:
  std::shared_ptr<const AppLocalizations> texts_ = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // The router is given the addresses of session_ and gate_, so both are declared before it and
  // outlive it.
  SessionPresence session_;
  PostAuthGate gate_;
  testing::ThemedWindow frame_;
  std::unique_ptr<engine::Router> router_;
};

// Checks the two rules without a window. In the expanded class the stored choice decides: false
// gives an open rail, true a collapsed one. In the medium class the rail is collapsed although
// false is stored, and the compact class answers collapsed too, although its layout has no rail.
TEST(AdaptiveScaffoldRules, LayoutAndRailForm) {
  struct Case {
    WindowSizeClass sizeClass;
    bool storedCollapsed;
    ScaffoldLayout layout;
    bool railCollapsed;
  };
  for (const Case& c : std::vector<Case>{
           {WindowSizeClass::compact, false, ScaffoldLayout::bottomBar, true},
           {WindowSizeClass::medium, false, ScaffoldLayout::rail, true},
           {WindowSizeClass::expanded, false, ScaffoldLayout::rail, false},
           {WindowSizeClass::expanded, true, ScaffoldLayout::rail, true},
           {WindowSizeClass::wide, false, ScaffoldLayout::rail, false},
       }) {
    SCOPED_TRACE(std::string(adaptive::windowSizeClassName(c.sizeClass)));
    EXPECT_EQ(scaffoldLayoutFor(c.sizeClass), c.layout);
    EXPECT_EQ(railCollapsedFor(c.sizeClass, SidebarState{.isCollapsed = c.storedCollapsed}), c.railCollapsed);
  }
}

// The current tab clicked again starts where the router's branch of that tab starts, its history closed:
// the four roots "/build", "/actions", "/phone" and "/profile".
TEST(AdaptiveScaffold, ReselectingATabGoesToWhereItsBranchStarts) {
  struct Case {
    int tab;
    std::string away;  // a page inside the tab, reached first
    // True puts the page on top of the tab's root, so there is a history to close; false goes to
    // another location of the tab itself, one with a query.
    bool pushed;
    std::string root;
  };
  // 500 px gives the bottom bar and 1200 px the rail, so the rule is tried on both navigations.
  for (int width : {500, 1200}) {
    SCOPED_TRACE(width);
    ScaffoldWindow window(width);
    for (const Case& c : std::vector<Case>{{0, "/build/calling", true, "/build"},
                                           {1, "/calendar", true, "/actions"},
                                           {2, "/phone?sms=%2B15550100", false, "/phone"},
                                           {3, "/profile?tab=1", false, "/profile"}}) {
      SCOPED_TRACE(c.root);
      // This click makes the tab current, and only the second one, after the move away, is the
      // re-selection under test. For tab 1 the path is: click, push "/calendar", click again, and
      // the location is "/actions" with nothing left to pop.
      window.click(window.tab(c.tab));
      if (c.pushed) {
        window.router().push(c.away);
      } else {
        window.router().go(c.away);
      }
      window.settle();
      // Had the move away failed, the root found below would prove nothing, so the test stops
      // here.
      ASSERT_EQ(window.location(), c.away);
      window.click(window.tab(c.tab));
      EXPECT_EQ(window.location(), c.root);
      EXPECT_EQ(window.scaffold().currentTab(), c.tab);
      EXPECT_FALSE(window.router().canPop()) << "the tab's history is closed";
    }
  }
}

// Growing and shrinking the window across each breakpoint switches between the bar and the rail, and the
// pages on screen stay the same widgets.
TEST(AdaptiveScaffold, TheLayoutSwitchesAtEachSizeClassBoundaryWhileResizing) {
  ScaffoldWindow window(500);
  // A page above the tab's root, so each step also shows that a change of layout leaves the
  // history alone.
  window.router().push("/build/calling");
  // Taken once and kept over all the resizes; the loop compares addresses to show that no second
  // frame is built.
  AdaptiveScaffold& scaffold = window.scaffold();
  // The cell of the scaffold's grid that holds the pages, at column 1 and row 0. The pointer is
  // only compared, to show that the same widget stays in that cell.
  Gtk::Widget* page = window.scaffold().get_child_at(1, 0);
  struct Step {
    int width;
    ScaffoldLayout layout;
    bool collapsed;
  };
  // The boundaries are tried from both sides: 599 and 600 part the bar from the rail, 839 and 840
  // the collapsed rail from the open one. The last two steps go back down, since shrinking has to
  // undo what growing did.
  for (const Step& step : std::vector<Step>{{599, ScaffoldLayout::bottomBar, true},
                                            {600, ScaffoldLayout::rail, true},
                                            {839, ScaffoldLayout::rail, true},
                                            {840, ScaffoldLayout::rail, false},
                                            {1100, ScaffoldLayout::rail, false},
                                            {839, ScaffoldLayout::rail, true},
                                            {599, ScaffoldLayout::bottomBar, true}}) {
    SCOPED_TRACE(step.width);
    window.resize(step.width);
    EXPECT_EQ(&window.scaffold(), &scaffold) << "one frame in every layout";
    EXPECT_EQ(scaffold.layout(), step.layout);
    EXPECT_EQ(scaffold.bottomBar().get_visible(), step.layout == ScaffoldLayout::bottomBar);
    EXPECT_EQ(scaffold.rail().get_visible(), step.layout == ScaffoldLayout::rail);
    // The rail's form matters only while the rail shows, so the value of collapsed in the two 599
    // px steps is not compared.
    if (step.layout == ScaffoldLayout::rail) {
      EXPECT_EQ(scaffold.rail().collapsed(), step.collapsed);
      EXPECT_EQ(scaffold.rail().get_allocated_width(), step.collapsed
                                                           ? widgets::GlassNavigationRail::kCollapsedWidth
                                                           : widgets::GlassNavigationRail::kExpandedWidth);
    }
    EXPECT_EQ(scaffold.get_child_at(1, 0), page) << "the pages never move";
    EXPECT_EQ(window.location(), "/build/calling") << "the tab's own page stays";
  }
}

// Selecting another tab goes to that tab's own location; its root page stays the widget it was (with its
// scroll position), and the pages above it close. Selecting the current one again starts it at its root.
TEST(AdaptiveScaffold, ATabOpensItsOwnLocationAndKeepsItsRootAlive) {
  for (int width : {500, 1200}) {
    SCOPED_TRACE(width);
    ScaffoldWindow window(width);
    // Remembered before a page covers it. Each later return to tab 0 must show this very widget; a
    // rebuilt page would have another address and would have lost its scroll position.
    Gtk::Widget* buildRoot = window.currentScreen();
    // Leaves a page above the Build root, which the first return to that tab has to close.
    window.router().push("/build/calling");
    window.settle();
    struct Step {
      int tab;  // -1: push `location` instead
      std::string location;
      const char* why;
    };
    for (const Step& step : std::vector<Step>{
             {1, "/actions", "the activity tab opens on its actions"},
             {-1, "/calendar", "a page of the activity tab"},
             {2, "/phone", "first visit: the tab's root"},
             {0, "/build", "the build tab at its own location, its capability page closed"},
             {1, "/actions", "activity left on its calendar opens its actions"},
             {-1, "/dashboard", "the feed of the activity tab"},
             {0, "/build", "build again"},
             {1, "/actions", "activity left on its feed opens its actions"},
             {1, "/actions", "the current tab again: its root"},
             {3, "/profile", "first visit"},
         }) {
      SCOPED_TRACE(step.why);
      // A step without a tab moves by go() and checks nothing. It only leaves the current tab on
      // another page, so that a later click has something to come back from.
      if (step.tab < 0) {
        window.router().go(step.location);
        window.settle();
        continue;
      }
      window.click(window.tab(step.tab));
      EXPECT_EQ(window.location(), step.location);
      EXPECT_EQ(window.scaffold().currentTab(), step.tab);
      // Both navigations are checked at either width. The hidden one has to follow too, or it
      // would show an old tab once a resize brings it up.
      EXPECT_EQ(window.scaffold().bottomBar().currentIndex(), step.tab);
      EXPECT_EQ(window.scaffold().rail().selectedIndex(), step.tab);
      EXPECT_EQ(window.tab(step.tab).selectedState(), std::optional<bool>(true));
      EXPECT_FALSE(window.router().canPop()) << "the tab's own location is its root";
      // Only the root of the Build tab was remembered above, so the identity of the widget is
      // checked for that tab alone.
      if (step.tab == 0) {
        EXPECT_EQ(window.currentScreen(), buildRoot) << "the build root is the same widget";
      }
    }
  }
}

// "/phone?sms=..." and "/profile?tab=n" select the rail's sub-row they name; a tab click resets both.
TEST(AdaptiveScaffold, ALocationSelectsTheRailsSubRowItNames) {
  ScaffoldWindow window(1200);
  widgets::GlassNavigationRail& rail = window.scaffold().rail();
  // The last three rows fix how the profile tab's number is read. The rows are 0 and 1, so 2 is
  // out of range and "x" is no number, and both choose row 0; "01" reads as 1. On the phone side a
  // conversation and "tab=messages" both name row 2.
  const struct {
    const char* location;
    int phoneRow;    // the selected phone row, -1: none of them highlighted
    int profileRow;  // likewise
  } cases[] = {{"/phone?sms=%2B15550100", 2, -1}, {"/phone?tab=messages", 2, -1}, {"/profile?tab=1", -1, 1},
               {"/profile?tab=2", -1, 0},         {"/profile?tab=x", -1, 0},      {"/profile?tab=01", -1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    // Passes through Build between the cases, so a highlight left by the previous location cannot
    // satisfy the next one.
    window.click(window.tab(0));
    window.router().go(c.location);
    window.settle();
    for (int row = 0; row < 3; ++row) {
      // No row equals -1, so a case with -1 expects every row to be unselected. The optional must
      // hold false, as an empty one would mean that the row reports no selection state.
      EXPECT_EQ(rail.phoneSubItem(row).selectedState(), std::optional<bool>(row == c.phoneRow)) << row;
    }
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(rail.profileSubItem(row).selectedState(), std::optional<bool>(row == c.profileRow)) << row;
    }
  }
  // Left on a conversation, the phone tab opens at "/phone" with its rows reset.
  window.router().go("/phone?sms=%2B15550100");
  window.settle();
  // The way through Build makes the following click a change of tab and not a re-selection, which
  // has a test of its own.
  window.click(window.tab(0));
  window.click(window.tab(2));
  EXPECT_EQ(window.location(), "/phone");
  EXPECT_EQ(rail.phoneSubItem(0).selectedState(), std::optional<bool>(true));
  EXPECT_EQ(rail.phoneSubItem(2).selectedState(), std::optional<bool>(false));
}

// One click on a sub-row has to change the tab and choose the row. The phone rows leave the
// location at "/phone", so their choice shows only in the row's state, while the second profile
// row becomes part of the location as "?tab=1".
TEST(AdaptiveScaffold, TheRailsSubDestinationsSelectTheirTabAndSubChoice) {
  ScaffoldWindow window(1200);
  widgets::GlassNavigationRail& rail = window.scaffold().rail();
  // Clicked from the Build tab, so the tab changes as well. That change resets the phone rows to
  // row 0, and row 1 is selected afterwards only if the choice is applied after the reset.
  window.click(rail.phoneSubItem(1));
  EXPECT_EQ(window.location(), "/phone");
  EXPECT_EQ(rail.selectedIndex(), 2);
  EXPECT_EQ(rail.phoneSubItem(1).selectedState(), std::optional<bool>(true)) << "set after the tab's reset";
  EXPECT_EQ(rail.phoneSubItem(0).selectedState(), std::optional<bool>(false));
  window.click(rail.profileSubItem(1));
  EXPECT_EQ(window.location(), "/profile?tab=1");
  EXPECT_EQ(rail.selectedIndex(), 3);
  EXPECT_EQ(rail.profileSubItem(1).selectedState(), std::optional<bool>(true));
  EXPECT_EQ(rail.phoneSubItem(1).selectedState(), std::optional<bool>(false))
      << "sub-rows of another tab are shown unhighlighted";
  // Leaves for Build and returns by the tab itself: row 1, chosen above, must not be remembered.
  window.click(rail.destination(0));
  EXPECT_EQ(window.location(), "/build");
  window.click(rail.destination(2));
  EXPECT_EQ(rail.phoneSubItem(0).selectedState(), std::optional<bool>(true)) << "a tab change resets";
}

// In a compact window the pages learn the bar's footprint and hand their tools to the tray of their own tab;
// in the rail layout they find neither.
TEST(AdaptiveScaffold, TheCompactLayoutPublishesTheFootprintAndCarriesEachTabsTools) {
  ScaffoldWindow window(400);
  AdaptiveScaffold& scaffold = window.scaffold();
  // The cast is to a reference, so pages() being anything but a Gtk::Stack throws and fails the
  // test at this line.
  auto& pages = dynamic_cast<Gtk::Stack&>(scaffold.pages());
  Gtk::Widget* buildPage = pages.get_visible_child();
  ASSERT_NE(buildPage, nullptr);
  const widgets::BottomBarGeometry& geometry = scaffold.bottomBar().geometry();
  EXPECT_EQ(geometry.tabHeight, 49);
  EXPECT_EQ(geometry.columns, 4);
  // The scaffold's own figure and the one that a page looks up from its own widget must agree, 73
  // px in both checks.
  EXPECT_EQ(scaffold.bottomBarFootprint(), 12 + 61);
  EXPECT_EQ(widgets::NavBarFootprintScope::maybeOf(*buildPage), 12 + 61);
  EXPECT_TRUE(widgets::hasBottomBarTools(*buildPage));
  EXPECT_FALSE(widgets::hasDualScreenBar(*buildPage));

  int chosen = 0;
  // Placing this widget inside the page is all the test does: the bar has to find the actions
  // without the scaffold being told. The callback counts, so a press that ran twice would show as
  // 2.
  auto* tools = Gtk::make_managed<widgets::TrayActions>(
      widgets::TrayActionList{widgets::TrayAction{.icon = widgets::Glyph::gear,
                                                  .label = "Choose workflows",
                                                  .id = "build.chooseWorkflows",
                                                  .onPressed = [&] { ++chosen; }}},
      true);
  dynamic_cast<Gtk::Container&>(*buildPage).add(*tools);
  window.settle();
  widgets::BottomBar& bar = scaffold.bottomBar();
  ASSERT_TRUE(bar.hasTools());
  bar.toggle();
  window.settle();
  // The button is looked up only after the tray has been opened and settled, and the test stops if
  // it is missing, since the next line dereferences it.
  ASSERT_NE(bar.tool("build.chooseWorkflows"), nullptr);
  window.click(*bar.tool("build.chooseWorkflows"));
  EXPECT_EQ(chosen, 1);
  window.screenshot("scaffold-compact-tools-light");

  window.click(bar.tab(2));
  EXPECT_EQ(window.location(), "/phone");
  // The build page is still in the stack, only hidden. Its action must not appear under another
  // tab, and it must be back when tab 0 is selected again.
  EXPECT_FALSE(bar.hasTools()) << "the phone tab published nothing";
  ASSERT_NE(pages.get_visible_child(), nullptr);
  EXPECT_EQ(widgets::chrome_scopes::tabOf(*pages.get_visible_child()), 2)
      << "a page built later knows its tab";
  EXPECT_EQ(widgets::chrome_scopes::tabOf(*buildPage), 0);
  window.click(bar.tab(0));
  EXPECT_TRUE(bar.hasTools()) << "the build page kept its actions under its own tab";

  // The build page is the same widget as before, so what it was told in the compact layout has to
  // be withdrawn. The page's lookup then gives no value at all, while the scaffold's own footprint
  // reads 0.
  window.resize(1200);
  EXPECT_FALSE(widgets::hasBottomBarTools(*buildPage));
  EXPECT_FALSE(widgets::NavBarFootprintScope::maybeOf(*buildPage).has_value());
  EXPECT_EQ(window.scaffold().bottomBarFootprint(), 0);
}

// Every tab and rail row takes the focus and runs on Enter and Space, with its label as accessible name and
// the dotted id as automation id.
TEST(AdaptiveScaffold, TheBarAndTheRailWorkFromTheKeyboard) {
  struct Case {
    int width;
    int tab;
    guint key;
    std::string location;
  };
  // Return and space are each tried once on the bar and once on the rail, with a new window for
  // each case, so no case starts from a tab that an earlier one selected.
  for (const Case& c : std::vector<Case>{{500, 2, GDK_KEY_Return, "/phone"},
                                         {500, 3, GDK_KEY_space, "/profile"},
                                         {1200, 1, GDK_KEY_Return, "/actions"},
                                         {1200, 3, GDK_KEY_space, "/profile"}}) {
    SCOPED_TRACE(std::to_string(c.width) + " " + c.location);
    ScaffoldWindow window(c.width);
    AdaptiveScaffold& scaffold = window.scaffold();
    widgets::TapTarget& target =
        c.width < 600 ? scaffold.bottomBar().tab(c.tab) : scaffold.rail().destination(c.tab);
    EXPECT_TRUE(target.get_can_focus());
    target.grab_focus();
    window.settle();
    EXPECT_EQ(window.focus(), &target);
    window.key(c.key);
    EXPECT_EQ(window.location(), c.location);
    EXPECT_TRUE(window.window().get_focus_visible()) << "keyboard focus is drawn";
  }
  ScaffoldWindow window(1200);
  widgets::GlassNavigationRail& rail = window.scaffold().rail();
  // named and labels run in parallel: entry 6 is "nav.phone.messages" here and "Messages" there. A
  // row added to one list needs its partner at the same position in the other.
  const std::vector<std::pair<widgets::TapTarget*, std::string>> named = {
      {&rail.destination(0), "nav.build"},           {&rail.destination(1), "nav.activity"},
      {&rail.destination(2), "nav.phone"},           {&rail.destination(3), "nav.you"},
      {&rail.phoneSubItem(0), "nav.phone.recents"},  {&rail.phoneSubItem(1), "nav.phone.contacts"},
      {&rail.phoneSubItem(2), "nav.phone.messages"}, {&rail.profileSubItem(0), "nav.profile.overview"},
      {&rail.profileSubItem(1), "nav.profile.plan"}};
  const std::vector<std::string> labels = {"Build",    "Activity", "Phone",    "You", "Recents",
                                           "Contacts", "Messages", "Overview", "Plan"};
  for (std::size_t i = 0; i < named.size(); ++i) {
    SCOPED_TRACE(named[i].second);
    EXPECT_EQ(named[i].first->get_name(), named[i].second);
    // The widget's name above is the id for automation; this one is read from ATK, where assistive
    // technology finds it.
    EXPECT_EQ(std::string(atk_object_get_name(named[i].first->get_accessible()->gobj())), labels[i]);
    EXPECT_TRUE(named[i].first->get_can_focus());
  }
  // The sub-rows work by key as well. The location is the plain "/phone", so only the state of the
  // row tells that Messages was chosen.
  rail.phoneSubItem(2).grab_focus();
  window.key(GDK_KEY_Return);
  EXPECT_EQ(window.location(), "/phone");
  EXPECT_EQ(rail.phoneSubItem(2).selectedState(), std::optional<bool>(true));
}

// The rail's logo is the mark alone at 32 px, square, named with the app's name for assistive technology, in
// the expanded rail and the collapsed one.
TEST(AdaptiveScaffold, TheRailShowsTheBrandMarkAloneWithTheAppsName) {
  // 700 px gives the collapsed rail and 1200 px the open one; the logo must have the same form and
  // size in both.
  for (const int width : {700, 1200}) {
    SCOPED_TRACE(width);
    ScaffoldWindow window(width);
    Gtk::Widget* found = testing::findByName(window.scaffold().rail(), "nav.rail.logo");
    auto* logo = dynamic_cast<widgets::VelmoraLogo*>(found);
    // Null covers two failures: no widget has that name, or the widget found is of another type.
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->form(), widgets::VelmoraLogo::Form::mark);
    EXPECT_EQ(logo->get_allocated_width(), 32);
    EXPECT_EQ(logo->get_allocated_height(), 32);
    EXPECT_EQ(testing::accessibleName(*logo), "Velmora");
  }
}

// Draws six windows, three widths in two palettes, with names such as "scaffold-medium-dark". The
// test itself compares only the location; the pictures are for people to look at.
TEST(AdaptiveScaffold, PicturesOfBothLayoutsInBothPalettes) {
  for (const auto& [mode, palette] : std::vector<std::pair<theme::ThemeMode, std::string>>{
           {theme::ThemeMode::light, "light"}, {theme::ThemeMode::dark, "dark"}}) {
    for (const auto& [width, name] :
         std::vector<std::pair<int, std::string>>{{420, "compact"}, {700, "medium"}, {1200, "wide"}}) {
      ScaffoldWindow window(width, mode);
      // Calls the scaffold directly instead of clicking, so the same line serves the bar and the
      // rail. The location is read next without settling, so the navigation must be done when this
      // call returns.
      window.scaffold().onItemTapped(2);
      EXPECT_EQ(window.location(), "/phone") << name;
      window.screenshot("scaffold-" + name + "-" + palette);
    }
  }
}

// The app's own glyphs in the navigation: the rail with its sub-destinations (wide) and the bottom bar
// (compact), in both palettes (build/screenshots/icons/).
TEST(AdaptiveScaffold, PicturesOfTheGlyphsOfTheRailAndTheBottomBar) {
  // Four windows, each on the Activity tab: the bottom bar at 420 px and the rail at 1200 px, once
  // in each palette.
  for (const auto& [mode, palette] : std::vector<std::pair<theme::ThemeMode, std::string>>{
           {theme::ThemeMode::light, "light"}, {theme::ThemeMode::dark, "dark"}}) {
    for (const auto& [width, name] :
         std::vector<std::pair<int, std::string>>{{420, "bottom-bar"}, {1200, "rail"}}) {
      ScaffoldWindow window(width, mode);
      window.scaffold().onItemTapped(1);
      window.settle();
      testing::writeScreenshot(window.window(), "icons", "shell-" + name + "-" + palette);
    }
  }
  // Right to left: the glyphs that point along the reading direction turn round.
  Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_RTL);
  {
    // The window is made after the default direction has changed, and the enclosing block destroys
    // it before the direction is set back.
    ScaffoldWindow window(1200);
    window.scaffold().onItemTapped(3);
    window.settle();
    testing::writeScreenshot(window.window(), "icons", "shell-rail-rtl-light");
  }
  // The default direction holds for the whole process, so leaving it at right to left would mirror
  // the windows of the tests that run later.
  Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR);
}

// The Activity tab host: a view is built when first selected and kept; the one switcher sits in the header
// of the view on screen and replaces the location for another view, nothing for the current one.
TEST(ActivityTab, ViewsAreBuiltWhenFirstSelectedAndKept) {
  ScaffoldWindow window(1200);
  window.router().go("/calendar");
  activity::ActivityScreen* host = window.scaffold().activity();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->view(), 2);
  // loadedViews holds the views built so far. Opening the tab at the calendar gives {2}, and going
  // to the feed adds 0, which makes {0, 2}; view 1 is never selected in this test and stays
  // unbuilt.
  EXPECT_EQ(host->loadedViews().views(), (std::set<int>{2})) << "only the calendar is built";
  Gtk::Widget* calendar = host->viewRoot(2);
  ASSERT_NE(calendar, nullptr);
  EXPECT_NE(testing::findByName(*calendar, "route.placeholder.CalendarScreen"), nullptr);
  // The query must not change which view is chosen: the path alone leads to view 0.
  window.router().go("/dashboard?source=ai_talk");
  EXPECT_EQ(host->view(), 0);
  EXPECT_EQ(host->loadedViews().views(), (std::set<int>{0, 2}));
  EXPECT_EQ(host->viewRoot(2), calendar) << "kept alive, not built again";
  // Leaves the tab and comes back. The host and the calendar are compared by address with those
  // from the first visit, so building either again would fail the test.
  window.router().go("/phone");
  window.router().go("/calendar");
  EXPECT_EQ(window.scaffold().activity(), host) << "one tab host for the tab's whole life";
  EXPECT_EQ(host->view(), 2);
  EXPECT_EQ(host->viewRoot(2), calendar);
}

// Follows the one switcher through the headers, first by click and then by key. The tab numbers
// equal the view numbers: 0 is the feed at "/dashboard", 1 the outcomes at "/actions" and 2 the
// calendar at "/calendar".
TEST(ActivityTab, TheSwitcherMovesToTheShownViewAndReplacesTheLocation) {
  ScaffoldWindow window(1200);
  window.router().go("/actions");
  activity::ActivityScreen* host = window.scaffold().activity();
  ASSERT_NE(host, nullptr);
  // Taken once and used to the end, so the reference relies on the switcher being moved between
  // the headers and not built anew for each. viewOf tells whose header holds it at the moment.
  widgets::AppCapsuleTabs& switcher = host->switcher();
  EXPECT_EQ(host->viewOf(switcher), 1) << "in the header of the outcomes";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(testing::accessibleId(switcher.tab(static_cast<std::size_t>(i))),
              "activity.view." + std::to_string(i));
  }
  EXPECT_EQ(testing::accessibleName(switcher.tab(0)), "Conversations");
  // The location alone would not show a second "/actions" placed on top of the first, so the depth
  // of the stack is compared as well.
  const std::size_t depth = window.router().stack().size();
  window.click(switcher.tab(1));
  EXPECT_EQ(window.location(), "/actions") << "the current view: nothing";
  EXPECT_EQ(window.router().stack().size(), depth);
  window.click(switcher.tab(0));
  EXPECT_EQ(window.location(), "/dashboard");
  EXPECT_EQ(host->view(), 0);
  EXPECT_EQ(host->viewOf(switcher), 0) << "the same switcher, now in the feed's header";
  // From the keyboard: the switcher's tab takes the focus and Enter chooses it.
  switcher.tab(2).grab_focus();
  window.key(GDK_KEY_Return);
  EXPECT_EQ(window.location(), "/calendar");
  EXPECT_EQ(host->viewOf(switcher), 2);
}

// First looks at three window widths, each in a window of its own, and then resizes a single
// window, because tools that have moved away must also find their way back.
TEST(ActivityTab, TheHeaderToolsFollowTheRoomTheyHave) {
  struct Case {
    int width;
    bool tools;
  };
  for (const Case& c : std::vector<Case>{{1200, true}, {700, true}, {420, false}}) {
    SCOPED_TRACE(c.width);
    ScaffoldWindow window(c.width);
    window.router().go("/actions");
    window.settle();
    activity::ActivityScreen* host = window.scaffold().activity();
    ASSERT_NE(host, nullptr);
    // Searched under the root of view 1 only, since the other views have headers of their own.
    // Exactly one is expected there.
    auto headers = testing::findAllOf<widgets::ActivityHeader>(*host->viewRoot(1));
    ASSERT_EQ(headers.size(), 1u);
    widgets::ActivityHeader& header = *headers.front();
    EXPECT_EQ(header.toolsShown(), c.tools) << "a compact window's tools go to the bottom bar";
    if (!c.tools) continue;
    EXPECT_EQ(testing::accessibleId(header.search()), "activity.search");
    EXPECT_EQ(testing::accessibleId(header.filter()), "activity.filter");
    EXPECT_EQ(testing::accessibleId(header.more()), "activity.more");
    EXPECT_EQ(testing::accessibleName(header.search()), "Search");
    EXPECT_EQ(header.filterBadge(), "") << "no filters on: no badge";
    int minimum = 0, natural = 0;
    // The width of the switcher depends on the font, so whether one row is enough is not written
    // down as a fixed answer. It is worked out by the layout's own rule from the natural width
    // measured here and the width the header was given.
    host->switcher().get_preferred_width(minimum, natural);
    EXPECT_EQ(header.oneRow(), widgets::activityHeaderFitsOneRow(natural, 16, header.get_allocated_width()));
  }
  // Narrowing the window moves the tools above the switcher and then into the bottom bar; widening puts
  // them back into one row.
  ScaffoldWindow window(1200);
  window.router().go("/actions");
  window.settle();
  // The reference is kept through the resizes below: the same header has to change its form in
  // place.
  widgets::ActivityHeader& header =
      *testing::findAllOf<widgets::ActivityHeader>(*window.scaffold().activity()->viewRoot(1)).front();
  EXPECT_TRUE(header.oneRow());
  // At 640 px the layout still has a rail, so the tools stay in the header but no longer fit
  // beside the switcher: oneRow is false and toolsShown is true. At 420 px the window is compact
  // and the tools leave the header.
  window.resize(640);
  // GTK does not let a window shrink below the minimum width of its content. A header that asked
  // for too much would hold the window wider, and the checks that follow would look at the wrong
  // layout.
  EXPECT_EQ(window.window().get_width(), 640) << "the header never holds the window wider";
  EXPECT_FALSE(header.oneRow());
  EXPECT_TRUE(header.toolsShown());
  window.resize(420);
  EXPECT_EQ(window.window().get_width(), 420);
  EXPECT_FALSE(header.toolsShown());
  window.resize(1200);
  EXPECT_TRUE(header.oneRow());
  EXPECT_TRUE(header.toolsShown());
}

// Uses a header by itself in a plain window, so that its callbacks can be recorded without a
// router or pages behind them. Buttons, menu and tray entry all write to one list, which shows
// what ran and in which order.
TEST(ActivityTab, TheHeaderToolsRunTheViewsActionsAndShowTheirState) {
  auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  struct Case {
    int filters;
    std::string badge;
    bool tinted;
  };
  // No filters give no badge and no tint. One filter gives both, and 1200 shows that the number is
  // written the English way, as "1,200".
  for (const Case& c : std::vector<Case>{{0, "", false}, {1, "1", true}, {1200, "1,200", true}}) {
    // Declared before the window, so it outlives the header, whose callbacks write to it through a
    // reference.
    std::vector<std::string> ran;
    Gtk::Window window;
    window.set_default_size(1200, 200);
    auto* header = Gtk::make_managed<widgets::ActivityHeader>(
        *texts, widgets::ActivityHeaderOptions{
                    .view = 1,
                    .onSearch = [&] { ran.push_back("search"); },
                    .onShortcut = [&] { ran.push_back("shortcut"); },
                    .shortcutLabel = "Switch to Jobs",
                    .onFilter = [&] { ran.push_back("filter"); },
                    .menuItems = {{"select", "Select"}},
                    .onMenuSelected = [&](const std::string& id) { ran.push_back(id); },
                    .filterCount = c.filters,
                });
    window.add(*header);
    window.show_all();
    // The keys below need a window that is on screen, so the test waits until it is mapped.
    testing::runMainLoopUntil([&] { return window.get_mapped(); });
    testing::drainMainLoop();
    EXPECT_EQ(header->filterBadge(), c.badge);
    EXPECT_EQ(header->filter().get_style_context()->has_class(std::string(theme::css::kAccentText)),
              c.tinted);
    EXPECT_EQ(testing::accessibleId(header->shortcut()), "activity.shortcut");
    EXPECT_EQ(header->shortcut().get_tooltip_text(), "Switch to Jobs");
    // The buttons are pressed in this order, so ran must hold the same three names in the same
    // order; a button that ran twice or not at all would show up there.
    for (Gtk::Button* tool : {&header->shortcut(), &header->search(), &header->filter()}) {
      tool->grab_focus();
      testing::pressKey(window, GDK_KEY_Return);
      testing::drainMainLoop();
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"shortcut", "search", "filter"}));
    // The menu of more options: reached from the keyboard, its entry reports its own id.
    ASSERT_TRUE(header->more().get_sensitive());
    header->more().grab_focus();
    testing::pressKey(window, GDK_KEY_Return);
    testing::drainMainLoop();
    EXPECT_TRUE(header->more().get_active()) << "Return opens the menu";
    Gtk::Menu* menu = header->more().get_popup();
    ASSERT_NE(menu, nullptr);
    std::vector<Gtk::Widget*> entries = testing::findAll(
        *menu, [](Gtk::Widget& w) { return testing::accessibleId(w) == "activity.more.select"; });
    // Stops unless there is exactly one match, because the first entry is used right after.
    ASSERT_EQ(entries.size(), 1u);
    auto* entry = dynamic_cast<Gtk::MenuItem*>(entries.front());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->get_label(), "Select");
    // Activating the entry from code does not close the menu, so popdown does that before the test
    // goes on.
    entry->activate();
    menu->popdown();
    testing::drainMainLoop();
    EXPECT_EQ(ran, (std::vector<std::string>{"shortcut", "search", "filter", "select"}));
    // The same entry in the tools tray (a compact window's) leads to the same place.
    const widgets::TrayActionList& tray = header->trayActions();
    // The tray carries the three buttons pressed above and, as its last entry, the menu.
    ASSERT_EQ(tray.size(), 4u);
    const widgets::TrayAction& more = tray.back();
    EXPECT_EQ(more.id, "activity.more");
    ASSERT_TRUE(more.isMenu());
    ASSERT_EQ(more.items->size(), 1u);
    EXPECT_EQ(more.items->front().id, "select");
    EXPECT_EQ(more.items->front().title, "Select");
    ASSERT_TRUE(more.onSelected);
    // Hands over the id as choosing the entry in the tray would. The list grows from four names to
    // five, so the callback has run exactly once.
    more.onSelected(more.items->front().id);
    EXPECT_EQ(ran.back(), "select");
    EXPECT_EQ(ran.size(), 5u);
    // The header is a managed child of the window, so it must not be used after it has been taken
    // out.
    window.remove();
  }
}

// In a compact window the header of the view on screen hands its four tools to the bottom bar's tray; the
// hidden views' headers own nothing there, so switching the view switches the tray's tools. The rail layout
// takes them back into the header.
TEST(ActivityTab, InACompactWindowTheShownViewsToolsFillTheTray) {
  ScaffoldWindow window(400);
  auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const auto tabs = activity::activityViewTabs(*texts);
  const int activityTab = static_cast<int>(PrimaryTab::activity);
  struct Case {
    std::string location;
    int view;
  };
  // "/actions" comes twice. The second time its view has been built already, so this shows that a
  // header coming back on screen publishes its tools again.
  for (const Case& c :
       std::vector<Case>{{"/actions", 1}, {"/calendar", 2}, {"/dashboard", 0}, {"/actions", 1}}) {
    SCOPED_TRACE(c.location);
    window.router().go(c.location);
    window.settle();
    AdaptiveScaffold& scaffold = window.scaffold();
    widgets::ActivityHeader& header =
        *testing::findAllOf<widgets::ActivityHeader>(*scaffold.activity()->viewRoot(c.view)).front();
    EXPECT_FALSE(header.toolsShown()) << "only the switcher stays in the header";
    // The list is kept for each tab and not for each view, so all three views share this one and
    // the header on screen has to be the one that fills it.
    const widgets::TrayActionList& published = scaffold.toolsController()->actionsFor(activityTab);
    std::vector<std::string> ids;
    for (const widgets::TrayAction& action : published) ids.push_back(action.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"activity.shortcut", "activity.search", "activity.filter",
                                             "activity.more"}));
    // The comparison of the ids above does not end the test when it fails, so this guards front()
    // and at(1) against an empty list.
    ASSERT_FALSE(published.empty());
    // The ids are the same for all views, so the shortcut's label is what tells whose tools these
    // are: at "/calendar" it must be that of entry 2 in tabs.
    EXPECT_EQ(published.front().label, tabs.at(static_cast<std::size_t>(c.view)).label)
        << "the shortcut of the view on screen";
    EXPECT_TRUE(published.at(1).closesTools) << "a search closes the tray first";
    widgets::BottomBar& bar = scaffold.bottomBar();
    bar.toggle();
    window.settle();
    for (const widgets::TrayAction& action : published) {
      // A menu without entries (the placeholder views have none) shows no button.
      const bool shown = !action.isMenu() || !action.items->empty();
      EXPECT_EQ(bar.tool(action.id) != nullptr, shown) << action.id;
    }
    // The tray has to be closed at the end of each round, because toggle() in the next round would
    // otherwise close it instead of opening it.
    bar.close();
    window.settle();
  }
  window.resize(1200);
  EXPECT_TRUE(window.scaffold().toolsController()->actionsFor(activityTab).empty())
      << "no tray in the rail layout";
  // The last round ended at "/actions", so view 1 is the one on screen and its header is the one
  // that must have the tools back.
  widgets::ActivityHeader& header =
      *testing::findAllOf<widgets::ActivityHeader>(*window.scaffold().activity()->viewRoot(1)).front();
  EXPECT_TRUE(header.toolsShown());
}

// The quick-actions button fades as the tools tray opens (opacity 1 - open) and lets the pointer through
// while the tray is open at all; with animations off a toggle shows the end state at once.
TEST(QuickActionsInTheScaffold, TheButtonFadesWithTheToolsTray) {
  ScaffoldWindow window(400);
  window.router().go("/actions");
  window.settle();
  AdaptiveScaffold& scaffold = window.scaffold();
  widgets::BottomBar& bar = scaffold.bottomBar();
  widgets::ActionsFab& fab = scaffold.quickActions();
  // Letting the pointer through is a setting the overlay keeps for its child and not a property of
  // the button, so the parent is needed to read it.
  auto* overlay = dynamic_cast<Gtk::Overlay*>(fab.get_parent());
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(bar.hasTools());
  // Compares the scaffold, the button and the overlay with the bar's present fraction, so it can
  // be used at any point of the way. At a fraction of 0.25 the opacity has to be 0.75 and the
  // pointer has to pass through.
  const auto expectFade = [&](const std::string& step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(scaffold.trayProgress(), bar.openFraction());
    // The toolkit keeps opacity in steps of 1/255.
    EXPECT_NEAR(fab.get_opacity(), 1 - bar.openFraction(), 1.0 / 255);
    EXPECT_EQ(overlay->get_overlay_pass_through(fab), bar.openFraction() > 0);
  };
  expectFade("closed");
  EXPECT_FALSE(overlay->get_overlay_pass_through(fab));
  bar.toggle();
  window.settle();
  EXPECT_EQ(bar.openFraction(), 1);
  EXPECT_NEAR(fab.get_opacity(), 0, 1.0 / 255);
  expectFade("opened");
  bar.close();
  window.settle();
  EXPECT_EQ(bar.openFraction(), 0);
  expectFade("closed again");
  // Part of the way, while a drag holds the tray.
  bar.dragStart();
  // The tray opens upwards, so the offset is negative. Half the height leaves the tray partly
  // open; the checks ask only for a value between 0 and 1 and do not fix the number.
  bar.dragUpdate(-bar.trayHeight() / 2);
  window.settle();
  EXPECT_GT(bar.openFraction(), 0);
  EXPECT_LT(bar.openFraction(), 1);
  expectFade("half open");
  // Which way the tray goes after a cancelled drag is not stated here, only that the button agrees
  // with it.
  bar.dragCancel();
  window.settle();
  expectFade("after the drag");
}

// The quick actions sit over the Build and Activity tabs and reach the app's routes.
TEST(QuickActionsInTheScaffold, TheButtonStaysClearOfTheFloatingBarAtEverySize) {
  ScaffoldWindow window(400);
  window.router().go("/build");
  // The widths are out of order on purpose: 599, 1200 and 420 take the same button from the bar to
  // the rail and back, so a margin kept from the previous layout would be noticed.
  for (const int width : {400, 360, 599, 1200, 420}) {
    SCOPED_TRACE(width);
    window.resize(width);
    AdaptiveScaffold& scaffold = window.scaffold();
    Gtk::Widget& button = scaffold.quickActions().button();
    int x = 0, y = 0;
    // Gives the button's top left corner in the window's coordinates. The space below the button
    // is then the window's height less y and the button's own height. With a footprint of 73 px it
    // has to be 85 px, give or take one.
    button.translate_coordinates(window.window(), 0, 0, x, y);
    const int gap = window.window().get_height() - (y + button.get_allocated_height());
    // 12 px above the bar in a compact window, 24 px above the window's edge beside the rail.
    const int expected = scaffold.layout() == ScaffoldLayout::bottomBar
                             ? static_cast<int>(scaffold.bottomBarFootprint()) + 12
                             : 24;
    EXPECT_NEAR(gap, expected, 1);
    // The expected gap is computed from the footprint, so a footprint far too large would raise
    // both sides and still pass. This limit catches that.
    if (scaffold.layout() == ScaffoldLayout::bottomBar) {
      EXPECT_LT(scaffold.bottomBarFootprint(), 100);
    }
  }
}

// Goes through locations of all four tabs to see where the button shows, then uses it by keyboard
// alone to open a page and come back.
TEST(QuickActionsInTheScaffold, TheButtonShowsOverBuildAndActivityAndReachesTheRouter) {
  ScaffoldWindow window(1200);
  struct Case {
    std::string location;
    bool shown;
  };
  for (const Case& c : std::vector<Case>{{"/build", true},
                                         {"/dashboard", true},
                                         {"/calendar", true},
                                         {"/phone", false},
                                         {"/profile", false}}) {
    window.router().go(c.location);
    window.settle();
    EXPECT_EQ(testing::reallyVisible(window.scaffold().quickActions().button()), c.shown) << c.location;
  }
  // Starts from the calendar and not from Build, so that the way back at the end can tell a real
  // return from the fallback.
  window.router().go("/calendar");
  window.settle();
  widgets::ActionsFab& fab = window.scaffold().quickActions();
  fab.button().grab_focus();
  window.key(GDK_KEY_Return);
  ASSERT_TRUE(fab.isOpen());
  // Return above opened the menu; two steps down and Return then choose the entry that leads to
  // "/job/create".
  window.key(GDK_KEY_Down);
  window.key(GDK_KEY_Down);
  window.key(GDK_KEY_Return);
  // Waits for the location itself, so the check does not depend on how many turns of the main loop
  // the choice takes.
  testing::runMainLoopUntil([&] { return window.location() == "/job/create"; });
  EXPECT_EQ(window.location(), "/job/create") << "New call task pushes the job creation";
  // The argument is used only when there is nothing to pop. The page was pushed above the
  // calendar, so "/calendar" comes back and not "/build".
  window.router().popOrGo("/build");
  window.settle();
  EXPECT_EQ(window.location(), "/calendar") << "back to the tab";
}

// Makes eight pictures: two palettes, two widths, and each window once with the quick actions
// closed and once with them open.
TEST(QuickActionsInTheScaffold, PicturesOfTheActivityTabInBothPalettes) {
  for (const auto& [mode, palette] : std::vector<std::pair<theme::ThemeMode, std::string>>{
           {theme::ThemeMode::light, "light"}, {theme::ThemeMode::dark, "dark"}}) {
    for (const auto& [width, name] :
         std::vector<std::pair<int, std::string>>{{420, "compact"}, {1200, "wide"}}) {
      ScaffoldWindow window(width, mode);
      window.router().go("/actions");
      window.screenshot("activity-" + name + "-" + palette);
      window.scaffold().quickActions().toggle();
      window.settle();
      window.screenshot("activity-quick-actions-" + name + "-" + palette);
      // Closes the quick actions again before the window is destroyed at the end of the round.
      window.scaffold().quickActions().collapse();
      window.settle();
    }
  }
}

// Every destination of the Build tab's search is a location of the route table, and opens the way the
// tabs' rule says.
TEST(DestinationSearchInTheScaffold, EveryDestinationIsALocationOfTheApp) {
  ScaffoldWindow window(1200);
  auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // All rows share one window, so the steps before each opening put it back into the same state,
  // with Build on screen and the other tabs left elsewhere.
  for (const AppDestination& row : appDestinations(*texts)) {
    window.router().go("/build");
    // Every tab left somewhere else than where the row leads.
    window.router().push("/dashboard?source=ai_talk");
    window.router().go("/phone?tab=messages");
    // Ends on Build, the tab that the search belongs to, so each row is opened from there.
    window.router().go("/build");
    openAppDestination(window.router(), row.path);
    // A path that the route table does not know would leave an error in the router's state.
    EXPECT_FALSE(window.router().state().error.has_value()) << row.path;
    EXPECT_EQ(window.location(), row.path);
    // Takes the expected way from the rule and checks it twice on the top entry: by its pushed
    // flag, and by its shells, since a pushed page lies outside the tab shell and has none.
    const bool pushed = destinationOpenFor(row.path) == DestinationOpen::push;
    const std::vector<engine::StackEntry>& stack = window.router().stack();
    EXPECT_EQ(stack.back().pushed, pushed) << row.path;
    EXPECT_EQ(stack.back().shells.empty(), pushed) << row.path << ": tab locations open in the tab shell";
    // Only a pushed page has the Build tab beneath it to go back to; a tab location has taken its
    // place.
    if (pushed) {
      window.router().popOrGo("/build");
      EXPECT_EQ(window.location(), "/build") << "back returns to the Build tab";
    }
  }
}

}  // namespace
}  // namespace velmora
