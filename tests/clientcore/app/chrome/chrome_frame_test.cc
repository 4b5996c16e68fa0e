// The window chrome around every route in real windows: the desktop title bar's show rule at the size-class
// boundaries, its caption buttons and double click reaching the window manager (a fake), its buttons'
// labels, and the layout scopes: status band, top margin, kept band and the glass header page's inset.
#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "clientcore/app/chrome/app_route_canvas.h"
#include "clientcore/app/chrome/desktop_title_bar.h"
#include "clientcore/app/chrome/glass_header_page.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/chrome_top_margin.h"
#include "clientcore/core/widgets/glass/app_glass_container.h"
#include "clientcore/core/widgets/glass/glass_controls.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"
#include "tests/support/platform_fakes/fake_window_manager.h"
#include "tests/support/run_until_done.h"

namespace velmora::widgets {
namespace {

using testing::FakeWindowManager;
using testing::KitTestWindow;

// Pinned to English whatever the system locale is, because the tests below compare accessible
// names such as "Back" and "Expand sidebar" literally.
std::shared_ptr<const AppLocalizations> texts() {
  return i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
}

// Packs the widget into the window's page and settles the main loop before returning, so the
// caller gets a widget that has its window and its size; the synthetic events below need both. A
// page that is not a Gtk::Box throws std::bad_cast. Ownership stays as the caller made it: managed
// widgets go with the page, others must be kept alive by the caller.
template <typename W>
W& place(KitTestWindow& window, W* widget, bool expand = false) {
  auto& page = dynamic_cast<Gtk::Box&>(window.page());
  page.pack_start(*widget, expand ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
  widget->show_all();
  window.settle();
  return *widget;
}

// Hands the double-press event straight to the widget, with no hit test and without the two single
// presses that GDK sends before a real one. The widget must already be realized, since its
// GdkWindow is put into the event.
void doubleClick(Gtk::Widget& widget) {
  GdkEvent* event = gdk_event_new(GDK_2BUTTON_PRESS);
  // gdk_event_free drops a reference on the event's window, so the event needs one of its own;
  // without it the widget's window would lose a reference that is still in use.
  event->button.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  event->button.button = GDK_BUTTON_PRIMARY;
  event->button.x = 200;
  event->button.y = 20;
  gtk_widget_event(widget.gobj(), event);
  gdk_event_free(event);
}

// A press of the primary button at (200, 20) of the widget, then the pointer moved right by `distance` with
// the button held.
void pressAndMove(Gtk::Widget& widget, double distance) {
  // Window and root coordinates carry the same numbers, so the distance comes out the same
  // whichever pair a handler measures with. No release follows: a second call sends its new press
  // directly after the first call's motion.
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  press->button.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  press->button.button = GDK_BUTTON_PRIMARY;
  press->button.x = press->button.x_root = 200;
  press->button.y = press->button.y_root = 20;
  gtk_widget_event(widget.gobj(), press);
  gdk_event_free(press);
  GdkEvent* motion = gdk_event_new(GDK_MOTION_NOTIFY);
  motion->motion.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  // The held button is told by this mask alone; without it the motion would read as plain
  // hovering.
  motion->motion.state = GDK_BUTTON1_MASK;
  // Only x changes, so the pointer has travelled exactly the given distance: 8 ends at 208, 9 at
  // 209.
  motion->motion.x = motion->motion.x_root = 200 + distance;
  motion->motion.y = motion->motion.y_root = 20;
  gtk_widget_event(widget.gobj(), motion);
  gdk_event_free(motion);
}

// Checks the rule first as a pure function of the width, then through a live widget.
TEST(DesktopTitleBar, ShowsFrom600PixelsOn) {
  struct Case {
    double width;
    bool shown;
  };
  // 599.5 guards against rounding: a width rounded to whole pixels before the comparison would
  // become 600 and show the bar too early.
  for (const Case& c : std::vector<Case>{{0, false},
                                         {320, false},
                                         {599, false},
                                         {599.5, false},
                                         {600, true},
                                         {839, true},
                                         {840, true},
                                         {1100, true},
                                         {2560, true}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(DesktopTitleBar::shouldShowForWidth(c.width), c.shown);
  }
  // The boundary is crossed in both directions, so an answer remembered from an earlier width
  // would fail here.
  KitTestWindow window(599, 400);
  EXPECT_FALSE(DesktopTitleBar::shouldShow(window.page()));
  window.resize(600, 400);
  EXPECT_TRUE(DesktopTitleBar::shouldShow(window.page()));
  window.resize(599, 400);
  EXPECT_FALSE(DesktopTitleBar::shouldShow(window.page()));
}

// Each case gets its own fake manager and its own bar in one shared window, so no state is carried
// from case to case except through the page.
TEST(DesktopTitleBar, CaptionButtonsAndDoubleClickGoThroughTheWindowManager) {
  // The two flags before the action are the state the fake is put into; the calls are the exact
  // requests expected from the action alone, without those of the set-up.
  struct Case {
    const char* name;
    bool maximized;
    bool minimized;
    std::function<void(DesktopTitleBar&)> act;
    std::vector<std::string> calls;
    bool maximizedAfter;
  };
  const std::vector<Case> cases = {
      {"minimise",
       false,
       false,
       [](DesktopTitleBar& b) { b.minimizeButton().target().tap(); },
       {"minimize"},
       false},
      {"minimise of a minimised window restores it",
       false,
       true,
       [](DesktopTitleBar& b) { b.minimizeButton().target().tap(); },
       {"restore"},
       false},
      {"maximise",
       false,
       false,
       [](DesktopTitleBar& b) { b.maximizeButton().target().tap(); },
       {"maximize"},
       true},
      {"restore down",
       true,
       false,
       [](DesktopTitleBar& b) { b.maximizeButton().target().tap(); },
       {"unmaximize"},
       false},
      {"close", false, false, [](DesktopTitleBar& b) { b.closeButton().target().tap(); }, {"close"}, false},
      {"double click maximises",
       false,
       false,
       [](DesktopTitleBar& b) { doubleClick(b); },
       {"maximize"},
       true},
      {"double click restores",
       true,
       false,
       [](DesktopTitleBar& b) { doubleClick(b); },
       {"unmaximize"},
       false},
  };
  KitTestWindow window(900, 400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The manager reaches its starting state before the bar exists, so the bar has to read that
    // state when it is built; listening for later changes would not be enough to pass the check
    // after placing it.
    auto manager = std::make_shared<FakeWindowManager>();
    if (c.maximized) manager->maximize();
    if (c.minimized) manager->minimize();
    auto bar = std::make_unique<DesktopTitleBar>(texts(), manager, TitleBarActions{});
    place(window, bar.get());
    EXPECT_EQ(bar->isMaximized(), c.maximized);
    // Setting up goes through the same recorded methods: in "restore down" the fake has already
    // logged "maximize" before the tap. Only the entries after this count are compared, which
    // leaves just "unmaximize".
    const std::size_t before = manager->calls().size();
    c.act(*bar);
    window.settle();
    const std::vector<std::string> calls(manager->calls().begin() + static_cast<long>(before),
                                         manager->calls().end());
    // The whole list is compared, so a repeated or additional request fails as well as a wrong
    // one.
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(manager->isMaximized(), c.maximizedAfter);
    // The manager's state and the bar's are checked separately: the first shows that the request
    // took effect, the second that the bar followed it, down to the kind of its middle button.
    EXPECT_EQ(bar->isMaximized(), c.maximizedAfter);
    EXPECT_EQ(bar->maximizeButton().kind(),
              c.maximizedAfter ? CaptionButton::Kind::restoreDown : CaptionButton::Kind::maximize);
    // The bar belongs to the unique_ptr and not to the page, so it is taken out before the pointer
    // destroys it at the end of the round, and the next bar is laid out in its place.
    dynamic_cast<Gtk::Box&>(window.page()).remove(*bar);
  }
}

// Here the state changes come from the manager and not from the bar's buttons. The checks follow
// each change without settling the window, so the bar has to update within the manager's call and
// not in a later main loop turn.
TEST(DesktopTitleBar, FollowsMaximisingByOtherMeansAndAPressDragsTheWindow) {
  KitTestWindow window(900, 400);
  auto manager = std::make_shared<FakeWindowManager>();
  auto& bar = place(window, Gtk::make_managed<DesktopTitleBar>(texts(), manager, TitleBarActions{}));
  ASSERT_EQ(bar.get_allocated_height(), 42);
  manager->maximize();  // a keyboard shortcut, the system menu
  EXPECT_EQ(bar.maximizeButton().kind(), CaptionButton::Kind::restoreDown);
  // The expected name comes from GTK's own message catalogue at run time, so it follows the
  // process locale and not the English texts handed to the bar. Without a translation the lookup
  // returns "Restore" itself.
  EXPECT_EQ(testing::accessibleName(bar.maximizeButton().target()), g_dgettext("gtk30", "Restore"));
  manager->unmaximize();
  EXPECT_EQ(bar.maximizeButton().kind(), CaptionButton::Kind::maximize);
  manager->minimize();
  manager->restore();  // re-read after a restore
  EXPECT_FALSE(bar.isMaximized());

  // A click, or a press that moves less than the drag threshold, leaves the window where it is (so that a
  // double click is never taken for a move); past the threshold the window manager moves the window.
  const int threshold = bar.get_settings()->property_gtk_dnd_drag_threshold().get_value();
  // The threshold is read from the GTK settings because it can differ between desktops. Moving by
  // exactly that much must still count as a click: with a threshold of 8, a motion to 208 starts
  // nothing and one to 209 starts the drag.
  testing::clickAt(bar, 300, 20);
  pressAndMove(bar, threshold);
  window.settle();
  // Reading the last entry needs a list that is not empty; the maximise and minimise calls above
  // have already filled it.
  EXPECT_NE(manager->calls().back(), "startDragging");
  pressAndMove(bar, threshold + 1);
  window.settle();
  EXPECT_EQ(manager->calls().back(), "startDragging");
}

TEST(DesktopTitleBar, NothingInsideAButtonLiesAboveItsInputWindow) {
  // The X server gives a click to the innermost window under the pointer that takes clicks, and a window of
  // a widget inside the button (a drawing area's) would lie above the button's input window and take them.
  KitTestWindow window(900, 400);
  // Also shows that the bar can be built and laid out with no window manager at all. The update
  // button is not in the list below, since empty actions give the bar none.
  auto& bar = place(window, Gtk::make_managed<DesktopTitleBar>(texts(), nullptr, TitleBarActions{}));
  for (TapTarget* target :
       {&bar.minimizeButton().target(), &bar.maximizeButton().target(), &bar.closeButton().target(),
        &bar.sidebarToggle().target(), &bar.backButton().target()}) {
    SCOPED_TRACE(testing::accessibleName(*target));
    // The target itself is left out because the rule concerns what lies inside it. Widgets without
    // a window of their own draw on their parent's and cannot catch a click, so only those with
    // one are collected.
    const std::vector<Gtk::Widget*> windowed = testing::findAll(
        *target, [&](Gtk::Widget& widget) { return &widget != target && widget.get_has_window(); });
    EXPECT_TRUE(windowed.empty());
  }
}

TEST(DesktopTitleBar, StartButtonsRunTheirActionsAndFollowTheSidebar) {
  KitTestWindow window(900, 400);
  std::vector<std::string> ran;
  TitleBarActions actions{.toggleSidebar = [&] { ran.push_back("toggle"); },
                          .goBack = [&] { ran.push_back("back"); },
                          .checkForUpdates = [&] { ran.push_back("update"); }};
  auto& bar = place(window, Gtk::make_managed<DesktopTitleBar>(texts(), nullptr, actions));
  ASSERT_NE(bar.updateButton(), nullptr);
  bar.sidebarToggle().target().tap();
  bar.backButton().target().tap();
  bar.updateButton()->target().tap();
  // One entry for each tap, in order and without settling: a tap runs its action once and at once.
  EXPECT_EQ(ran, (std::vector<std::string>{"toggle", "back", "update"}));
  EXPECT_EQ(testing::accessibleName(bar.backButton().target()), "Back");
  EXPECT_EQ(testing::accessibleName(bar.updateButton()->target()), "Check for updates");
  // The toggle was tapped above and its label is still the old one. The bar does not flip itself;
  // it changes only when told through setSidebarCollapsed, so the owner of the sidebar state has
  // to report back.
  EXPECT_EQ(testing::accessibleName(bar.sidebarToggle().target()), "Collapse sidebar");
  bar.setSidebarCollapsed(true);
  EXPECT_EQ(testing::accessibleName(bar.sidebarToggle().target()), "Expand sidebar");
  EXPECT_EQ(bar.sidebarToggle().target().get_allocated_width(), 36);
  EXPECT_TRUE(bar.sidebarToggle().target().get_can_focus());
  EXPECT_TRUE(bar.closeButton().target().get_can_focus());

  // A missing checkForUpdates action is what leaves the update button out, so callers must expect
  // a null pointer from updateButton().
  auto& plain =
      place(window, Gtk::make_managed<DesktopTitleBar>(texts(), nullptr, TitleBarActions{.goBack = [] {}}));
  EXPECT_EQ(plain.updateButton(), nullptr);  // not enrolled with the updater: toggle and back only
}

// First the pure calculations, then the same scopes looked up from widgets inside and outside a
// ChromeTopMargin.
TEST(LayoutScopes, TopMarginAndKeptBandFollowTheBand) {
  struct Case {
    const char* name;
    ChromeTopMarginInput input;
    ChromeTopMarginResult result;
  };
  // The edge cases together show a minimum and not a fixed value: {4, 8} is raised to {16, 16},
  // while {20, 30} stays as it is. With a platform band the 40 leaves the padding, which becomes
  // {16, 16}, and turns up in the band.
  const std::vector<Case> cases = {
      {"this desktop: unchanged, no band", {.padding = {0, 0}}, {.padding = {0, 0}}},
      {"a platform band",
       {.padding = {0, 40}, .platformHasStatusBand = true},
       {.padding = {16, 16}, .band = {40, 184}}},
      {"an edge lifts a small top padding",
       {.padding = {4, 8}, .verticalNavigationEdge = true},
       {.padding = {16, 16}}},
      {"an edge keeps a padding of 16 or more",
       {.padding = {20, 30}, .verticalNavigationEdge = true},
       {.padding = {20, 30}}},
      {"an edge in a wide landscape window adds the middle fold",
       {.padding = {16, 16}, .verticalNavigationEdge = true, .windowWidth = 1200, .windowHeight = 800},
       {.padding = {16, 16}, .addMiddleFold = true}},
      {"no fold over a reported one",
       {.padding = {16, 16},
        .verticalNavigationEdge = true,
        .windowWidth = 1200,
        .windowHeight = 800,
        .verticalFoldReported = true},
       {.padding = {16, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chromeTopMarginFor(c.input), c.result);
  }
  // The extra is what the band has beyond the 16 of the margin, never below zero: 40 gives 24,
  // while 10 and a missing band give 0.
  EXPECT_EQ(keepStatusBandExtra(std::nullopt), 0);
  EXPECT_EQ(keepStatusBandExtra(StatusBand{10, 0}), 0);
  EXPECT_EQ(keepStatusBandExtra(StatusBand{40, 184}), 24);
  // NaN compares false with everything, so a plain "greater than" test on the difference would
  // call these two bands equal; differsFrom has to report them as different.
  EXPECT_TRUE((StatusBand{0, 0}).differsFrom(StatusBand{std::nan(""), 0}));
  EXPECT_FALSE((StatusBand{0, 0}).differsFrom(StatusBand{0, 0}));

  KitTestWindow window(800, 500);
  auto* loose = Gtk::make_managed<Gtk::Label>("outside");
  place(window, loose);
  // No scope and a zero band are different answers: outside, maybeOf is empty and the clearance
  // falls back to 0, while the label nested below finds a band that is present and zero.
  EXPECT_FALSE(StatusBand::maybeOf(*loose).has_value());
  EXPECT_EQ(StatusBand::endClearanceOf(*loose), 0);

  auto* inner = Gtk::make_managed<Gtk::Label>("kept");
  auto* kept = Gtk::make_managed<KeepStatusBand>(*inner);
  auto* root = Gtk::make_managed<ChromeTopMargin>(*Gtk::make_managed<AppRouteCanvas>(*kept));
  place(window, root, true);
  ASSERT_TRUE(StatusBand::maybeOf(*inner).has_value());
  EXPECT_EQ(*StatusBand::maybeOf(*inner), (StatusBand{0, 0}));
  EXPECT_EQ(StatusBand::endClearanceOf(*inner), 0);
  EXPECT_EQ(topPaddingOf(*inner), (TopPadding{0, 0}));
}

TEST(GlassHeaderPage, BodyStartsBelowTheMeasuredHeaderAndASecondVisitShowsAtOnce) {
  KitTestWindow window(800, 600);
  // A widget can have only one parent, so each page gets a fresh header. The requested height of
  // 64 is the number that the insets below are compared with; -1 leaves the width to the layout.
  auto makeHeader = [] {
    auto* header = Gtk::make_managed<Gtk::Label>("Header");
    header->set_size_request(-1, 64);
    return header;
  };
  auto* body = Gtk::make_managed<Gtk::Label>("Body");
  // Heights are remembered by key beyond the page that measured them. A fixed key could already be
  // known when the test is repeated in one process, and the first page would then show its body at
  // once.
  const std::string key = "test.header." + std::to_string(g_random_int());
  auto* first = Gtk::make_managed<GlassHeaderPage>(*makeHeader(), *body, key);
  EXPECT_FALSE(first->bodyShown());  // never at a wrong inset
  std::vector<double> insets;
  // Listening starts before the page is placed, so an interim inset, such as a 0 before the header
  // is measured, would be recorded and break the comparison with the single 64.
  engine::Subscription following = first->topInsetChanges().listen([&](double v) { insets.push_back(v); });
  place(window, first, true);
  testing::runMainLoopUntil([&] { return first->headerHeight().has_value(); });
  window.settle();
  EXPECT_EQ(first->headerHeight(), 64);
  EXPECT_TRUE(first->bodyShown());
  EXPECT_EQ(GlassHeaderPage::topInset(*body), 64);
  EXPECT_EQ(insets, std::vector<double>{64});
  EXPECT_EQ(GlassHeaderPage::rememberedHeight(key), 64);

  auto* again = Gtk::make_managed<Gtk::Label>("Again");
  auto* second = Gtk::make_managed<GlassHeaderPage>(*makeHeader(), *again, key, false);
  // Checked before the page is placed, so nothing of this header has been measured yet: the body
  // can show only because the first page left 64 under the same key.
  EXPECT_TRUE(second->bodyShown());
  place(window, second, true);
  EXPECT_EQ(GlassHeaderPage::topInset(*again), 64);
}

// Busy content behind the glass, so that the frost shows.
class Backdrop : public Gtk::DrawingArea {
 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
    const theme::Argb stripes[] = {colors.brandCyan, colors.brandPink, colors.brandViolet, colors.tint};
    const int width = get_allocated_width();
    const int height = get_allocated_height();
    // Each stripe is 14 wide and leans left by the full height on its way down, so the loop must
    // run past the width to fill the lower right corner. At 420 by 600 the last x is 1008, whose
    // foot spans 408 to 422; stopping at 420 would leave a bare triangle.
    for (int x = 0, i = 0; x < width + height; x += 28, ++i) {
      const theme::Argb c = stripes[i % 4];
      cr->set_source_rgba(c.r(), c.g(), c.b(), 0.9);
      cr->move_to(x, 0);
      cr->line_to(x + 14, 0);
      cr->line_to(x + 14 - height, height);
      cr->line_to(x - height, height);
      cr->close_path();
      cr->fill();
    }
    return true;
  }
};

// Only the frosted container asks for blur; the plain and tinted ones stand beside it over the
// same stripes for comparison.
TEST(GlassChrome, PicturesOfTheTitleBarAndGlassInBothPalettes) {
  for (const auto& [mode, palette] : std::vector<std::pair<theme::ThemeMode, std::string>>{
           {theme::ThemeMode::light, "light"}, {theme::ThemeMode::dark, "dark"}}) {
    for (const auto& [width, name] :
         std::vector<std::pair<int, std::string>>{{420, "compact"}, {1100, "wide"}}) {
      KitTestWindow window(width, 640);
      window.theme().setMode(mode);
      auto manager = std::make_shared<FakeWindowManager>();
      auto* bar = Gtk::make_managed<DesktopTitleBar>(
          texts(), manager,
          TitleBarActions{.toggleSidebar = [] {}, .goBack = [] {}, .checkForUpdates = [] {}});
      // The backdrop is the overlay's main child and the column lies over it, so the glass has
      // something painted behind it.
      auto* stage = Gtk::make_managed<Gtk::Overlay>();
      stage->add(*Gtk::make_managed<Backdrop>());
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
      column->set_margin_top(24);
      column->set_margin_start(24);
      column->set_margin_end(24);
      column->set_valign(Gtk::ALIGN_START);
      auto* frosted = Gtk::make_managed<AppGlassContainer>(
          GlassStyle{.height = 120, .padding = Insets::all(16), .radius = 20, .blur = true});
      auto* frostedText = Gtk::make_managed<Gtk::Label>("Frosted glass");
      theme::setCssClass(*frostedText, theme::css::kTextPrimary);
      frosted->add(*frostedText);
      column->pack_start(*frosted, Gtk::PACK_SHRINK);
      auto* search = Gtk::make_managed<GlassSearchField>(
          GlassSearchFieldOptions{.hint = "Search", .closeTooltip = "Close"});
      auto* capsule = Gtk::make_managed<GlassCapsule>(*search);
      capsule->set_size_request(-1, 48);
      capsule->set_vexpand(false);
      column->pack_start(*capsule, Gtk::PACK_SHRINK);
      auto* plain =
          Gtk::make_managed<AppGlassContainer>(GlassStyle{.padding = Insets::all(16), .radius = 16});
      plain->add(*Gtk::make_managed<Gtk::Label>("Plain surface"));
      column->pack_start(*plain, Gtk::PACK_SHRINK);
      auto* tinted =
          Gtk::make_managed<AppGlassContainer>(GlassStyle{.padding = Insets::symmetric(20, 4),
                                                          .radius = 28,
                                                          .tint = ThemeColor::role(&theme::AppColors::tint)});
      tinted->add(*Gtk::make_managed<Gtk::Label>("Tinted plain"));
      column->pack_start(*tinted, Gtk::PACK_SHRINK);
      auto* fab = Gtk::make_managed<GlassFab>(Glyph::pencilSimple, "New", [] {});
      fab->set_halign(Gtk::ALIGN_END);
      column->pack_start(*fab, Gtk::PACK_SHRINK);
      stage->add_overlay(*column);
      auto& page = dynamic_cast<Gtk::Box&>(window.page());
      for (Gtk::Widget* old : page.get_children()) page.remove(*old);
      page.pack_start(*bar, Gtk::PACK_SHRINK);
      page.pack_start(*stage, Gtk::PACK_EXPAND_WIDGET);
      page.show_all();
      // Must come after show_all, which would make the bar visible again at every width. At 420
      // the rule hides it, at 1100 it shows.
      bar->set_visible(DesktopTitleBar::shouldShow(page));
      window.settle();
      EXPECT_EQ(bar->get_visible(), name == "wide");
      if (bar->get_visible()) {
        // The keyboard's focus shows on the title bar's buttons too.
        window.window().set_focus_visible(true);
        bar->backButton().target().grab_focus();
        // Lets the focus ring be drawn before the picture is taken.
        window.settle();
        EXPECT_TRUE(bar->backButton().target().is_focus());
      }
      // Width and palette are both in the name, so the four rounds write four files, such as
      // glass-compact-light.
      testing::writeScreenshot(window.window(), "glass", "glass-" + name + "-" + palette);
    }
  }
}

}  // namespace
}  // namespace velmora::widgets
