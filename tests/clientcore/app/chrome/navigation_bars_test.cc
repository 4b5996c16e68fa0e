// The bottom navigation of compact windows in real windows: the island layout rule as a table of widths and
// tab counts, the bar's measurements and footprint, the tray's drag and settle rules, the screens' actions
// reaching the tray through the scopes (and leaving it), the tray with and without actions, tab selection and
// re-selection by pointer and keyboard, and pictures of the bar in both palettes
// (build/screenshots/bottom_bar/).
#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "clientcore/app/chrome/bottom_bar.h"
#include "clientcore/app/chrome/glass_bar_place.h"
#include "clientcore/app/chrome/glass_bottom_nav_bar.h"
#include "clientcore/app/chrome/primary_tab_items.h"
#include "clientcore/core/theme/design_tokens.h"
#include "clientcore/core/widgets/chrome_top_margin.h"
#include "clientcore/core/widgets/glass_tab_slot.h"
#include "clientcore/core/widgets/tools_tray.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora::widgets {
namespace {

using testing::KitTestWindow;

// Each label gets the same height, so the layout's labelHeight can be checked against one number.
std::vector<LabelExtent> labelsOf(const std::vector<double>& widths, double height = 16) {
  std::vector<LabelExtent> labels;
  for (double w : widths) labels.push_back({w, height});
  return labels;
}

double sum(const std::vector<double>& values) {
  double total = 0;
  for (double v : values) total += v;
  return total;
}

// The rule works on an inner width of maxWidth less 10, but at least 48. It tries equal cells in
// one row first, then one row of unequal cells, then two columns, then one column. The table has a
// row for each outcome and for the limits between them.
TEST(IslandLayout, SharesTheWidthByTheRuleForEachWidthAndTabCount) {
  struct Case {
    const char* name;
    std::vector<double> labels;
    double maxWidth;
    std::vector<double> widths;
    int columns;
    int rows;
  };
  // 410 leaves 400 inside, so four tabs share 100 each, and a label of exactly 100 still fits.
  // With one label of 150 the cells become unequal but still fill the row: 176.5 + 3 × 74.5 = 400.
  // Four labels of 150 would need 600, so they go into two columns of 200.
  const std::vector<Case> cases = {
      {"four short labels: four equal cells", {30, 40, 35, 20}, 410, {100, 100, 100, 100}, 4, 1},
      {"a label exactly the share still fits", {100, 10, 10, 10}, 410, {100, 100, 100, 100}, 4, 1},
      {"one wide label: natural widths plus an equal extra",
       {150, 20, 20, 20},
       410,
       {176.5, 74.5, 74.5, 74.5},
       4,
       1},
      {"too wide for a row, each fits half: two columns",
       {150, 150, 150, 150},
       410,
       {200, 200, 200, 200},
       2,
       2},
      {"three tabs in two columns: the third alone", {150, 150, 150}, 310, {150, 150, 150}, 2, 2},
      {"a label wider than half: one column", {350, 20}, 310, {300, 300}, 1, 2},
      {"a single tab that does not fit: one column", {500}, 310, {300}, 1, 1},
      {"below 58 the inner width stays 48", {10, 10}, 20, {24, 24}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IslandLayout layout = islandLayoutFor(labelsOf(c.labels), c.maxWidth);
    ASSERT_EQ(layout.widths.size(), c.widths.size());
    for (std::size_t i = 0; i < c.widths.size(); ++i) EXPECT_NEAR(layout.widths[i], c.widths[i], 1e-9) << i;
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.rows(), c.rows);
    EXPECT_EQ(layout.labelHeight, 16);
    // Only a single row adds up to the inner width. In a grid the widths run over several rows:
    // four cells of 200 add up to 800 although the inner width is 400.
    if (layout.columns == static_cast<int>(c.labels.size())) {
      EXPECT_NEAR(sum(layout.widths), std::max(c.maxWidth - 10, 48.0), 1e-9);
    }
  }
  // The needed width always gives one row.
  const std::vector<LabelExtent> labels = labelsOf({30, 90, 50});
  // The labels are 30, 90 and 50 wide. The two wider ones need 24 more than their text, 114 and
  // 74, while the narrow one gets 64, which is more than 30 + 24. The island's own 10 comes on
  // top.
  const double needed = islandNeededWidthFor(labels);
  EXPECT_EQ(needed, 10 + 64 + 114 + 74);
  EXPECT_EQ(islandLayoutFor(labels, needed).columns, 3);
  // No labels is a valid input and gives an empty layout, not a cell of the minimum width.
  EXPECT_TRUE(islandLayoutFor({}, 300).widths.empty());
  // A row is 44 higher than its label at both heights, so a larger text scale makes the rows grow
  // with the text.
  EXPECT_EQ(GlassIslandTabs::rowHeight(6), 50);
  EXPECT_EQ(GlassIslandTabs::rowHeight(16), 60);
}

TEST(IslandLayout, MeasuredLabelsGoIntoTheGridEarlierAtALargeTextScale) {
  KitTestWindow window(400, 300);
  auto settings = Gtk::Settings::get_default();
  // The setting belongs to the whole process, so the old value is read first and put back before
  // the expectations, or later tests would measure at three times the text size.
  const int dpi = settings->property_gtk_xft_dpi().get_value();
  const std::vector<std::string> labels = {"Build", "Activity", "Phone", "You"};
  // GTK counts this setting in 1024ths of a dot per inch, so 96 * 1024 is text scale 1 and three
  // times that is scale 3.
  settings->property_gtk_xft_dpi() = 96 * 1024;
  const IslandLayout normal = GlassIslandTabs::layoutFor(window.page(), labels, 260);
  settings->property_gtk_xft_dpi() = 3 * 96 * 1024;
  // The width stays at 260 for both layouts, so a smaller number of columns can only come from the
  // larger labels.
  const IslandLayout large = GlassIslandTabs::layoutFor(window.page(), labels, 260);
  settings->property_gtk_xft_dpi() = dpi;
  EXPECT_EQ(normal.columns, 4);
  EXPECT_LT(large.columns, 4);
  EXPECT_GT(large.labelHeight, normal.labelHeight);
}

// The drawn island in header widths: its cells follow the layout rule for the width it is given, every tap
// reports (the selected cell's too), and each cell is a named, focusable button.
TEST(GlassIslandTabs, CellsFollowTheRuleForTheGivenWidthAndReportEveryTap) {
  // Three tabs are enough to tell the outcomes apart: one row has three columns, and the narrow
  // window has to end in a single column of three rows.
  const std::vector<GlassTabItem> tabs = {{"Recents", Glyph::clockCounterClockwise, "nav.phone.recents"},
                                          {"Contacts", Glyph::addressBook, "nav.phone.contacts"},
                                          {"Messages", Glyph::chatCircle, "nav.phone.messages"}};
  std::vector<std::string> labels;
  for (const GlassTabItem& tab : tabs) labels.push_back(tab.label);
  struct Case {
    const char* name;
    int windowWidth;
    int columns;
  };
  for (const Case& c : std::vector<Case>{{"wide: one row", 600, 3}, {"narrow: a grid", 150, 1}}) {
    SCOPED_TRACE(c.name);
    KitTestWindow window(c.windowWidth, 400);
    window.window().set_focus_visible(true);
    std::vector<int> selected;
    // The callback only records the index and does not move the selection, so the island's
    // selected state stays in the hands of the test until setSelectedIndex is called.
    auto* bar = Gtk::make_managed<GlassTabBar>(
        tabs, 0, [&](int index) { selected.push_back(index); }, Insets::symmetric(16, 4));
    dynamic_cast<Gtk::Box&>(window.page()).pack_start(*bar, Gtk::PACK_SHRINK);
    window.settle();
    window.settle();
    GlassIslandTabs& island = bar->island();
    // The insets are 16 on each side, so the bar needs 32 more than its island, and the island
    // gets 32 less than the window: 568 of 600 and 118 of 150.
    EXPECT_EQ(bar->neededWidth(), GlassIslandTabs::neededWidth(island, labels) + 32);
    EXPECT_EQ(island.get_allocated_width(), c.windowWidth - 32);
    const IslandLayout expected = GlassIslandTabs::layoutFor(island, labels, island.get_allocated_width());
    EXPECT_EQ(island.layout().columns, c.columns);
    ASSERT_EQ(island.layout().widths.size(), 3u);
    for (int i = 0; i < island.count(); ++i) {
      EXPECT_NEAR(island.layout().widths[i], expected.widths[i], 1e-9);
      // The layout keeps fractions while GTK allocates whole pixels, so each cell gets its width
      // rounded down and never more than its share.
      EXPECT_EQ(island.cell(i).get_allocated_width(), static_cast<int>(std::floor(expected.widths[i])));
    }
    // The rows are multiplied first and rounded up once, then the island's 10 is added. Rounding
    // each row on its own could give up to a pixel more per row.
    EXPECT_EQ(
        island.get_allocated_height(),
        static_cast<int>(std::ceil(expected.rows() * GlassIslandTabs::rowHeight(expected.labelHeight))) + 10);
    // The pictures are written only when the environment names a build directory. They are for
    // looking at, and nothing below depends on them.
    if (const char* build = std::getenv("VELMORA_BUILD_DIR")) {
      const std::filesystem::path dir = std::filesystem::path(build) / "screenshots" / "bottom_bar";
      std::filesystem::create_directories(dir);
      auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, c.windowWidth, 400);
      auto cr = Cairo::Context::create(surface);
      gtk_widget_draw(GTK_WIDGET(window.window().gobj()), cr->cobj());
      surface->write_to_png((dir / ("island-" + std::to_string(c.columns) + "-columns.png")).string());
    }
    // Cell 0 is selected from the start and is still expected to report. The third report comes
    // from the keyboard: Return activates the focused cell 1, which gives the order 0, 2, 1.
    testing::clickAt(island.cell(0), 10, 10);
    testing::clickAt(island.cell(2), 10, 10);
    island.cell(1).grab_focus();
    testing::pressKey(window.window(), GDK_KEY_Return);
    window.settle();
    EXPECT_EQ(selected, (std::vector<int>{0, 2, 1})) << "the selected cell reports too";
    // The last tap was on cell 1, so a selection on cell 2 can only come from this call.
    island.setSelectedIndex(2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(island.cell(i).selectedState(), i == 2);
      EXPECT_EQ(testing::accessibleId(island.cell(i)), tabs[static_cast<std::size_t>(i)].id);
      EXPECT_EQ(testing::accessibleName(island.cell(i)), tabs[static_cast<std::size_t>(i)].label);
    }
  }
}

// The island lays out its labels once and keeps the extents through every size request and allocation; a
// new text scale lays them out again, and the layout follows.
TEST(GlassIslandTabs, LabelsAreMeasuredOnceUntilTheTextScaleChanges) {
  KitTestWindow window(400, 300);
  auto settings = Gtk::Settings::get_default();
  const int dpi = settings->property_gtk_xft_dpi().get_value();
  // A known text scale is set before the bar exists, so that the later change to three times that
  // scale is a real change whatever the machine's own setting is.
  settings->property_gtk_xft_dpi() = 96 * 1024;
  const std::vector<GlassTabItem> tabs = {{"Build", Glyph::squaresFour, "nav.build"},
                                          {"Activity", Glyph::stack, "nav.activity"},
                                          {"Phone", Glyph::phone, "nav.phone"},
                                          {"You", Glyph::user, "nav.you"}};
  std::vector<std::string> labels;
  for (const GlassTabItem& tab : tabs) labels.push_back(tab.label);
  auto* bar = Gtk::make_managed<GlassTabBar>(tabs, 0, [](int) {});
  dynamic_cast<Gtk::Box&>(window.page()).pack_start(*bar, Gtk::PACK_SHRINK);
  // The restyle that the new text scale brings may arrive after the first layout.
  for (int i = 0; i < 3; ++i) window.settle();
  GlassIslandTabs& island = bar->island();
  // Layout passes without a turn of the main loop, so that nothing else (a window that gains the focus and
  // restyles) comes between them.
  const int first = island.labelMeasurements();
  EXPECT_GE(first, 1);
  for (int width : {360, 250, 400, 300}) {
    window.window().resize(width, 300);
    island.queue_resize();
    // check_resize carries out the queued layout at once, inside this call. Together with
    // queue_resize it forces a real pass for each width instead of leaving it to the main loop.
    window.window().check_resize();
    // No insets were passed to this bar, so its needed width equals the island's own, without the
    // 32 of the test above.
    EXPECT_EQ(bar->neededWidth(), GlassIslandTabs::neededWidth(island, labels));
  }
  EXPECT_EQ(island.labelMeasurements(), first) << "layout passes reuse the extents";
  const IslandLayout normal = island.layout();

  settings->property_gtk_xft_dpi() = 3 * 96 * 1024;
  window.settle();
  window.settle();
  EXPECT_GT(island.labelMeasurements(), first) << "a new text scale measures again";
  EXPECT_GT(island.layout().labelHeight, normal.labelHeight);
  EXPECT_EQ(bar->neededWidth(), GlassIslandTabs::neededWidth(island, labels));
  // Going back to scale 1 must bring back the first height and number of columns, which shows that
  // the extents of the large text are not kept beyond their scale.
  settings->property_gtk_xft_dpi() = 96 * 1024;
  window.settle();
  window.settle();
  EXPECT_EQ(island.layout().labelHeight, normal.labelHeight);
  EXPECT_EQ(island.layout().columns, normal.columns);
  settings->property_gtk_xft_dpi() = dpi;
}

// A header puts its own content beside the tabs only when both fit; a slot gives the tabs' place to another
// control for a while and brings the very same bar back.
TEST(GlassTabHeader, StacksTheTabsUnderTheContentWhenBothDoNotFitAndASlotLendsItsPlace) {
  const std::vector<GlassTabItem> tabs = {{"Overview", Glyph::user, "nav.profile.overview"},
                                          {"Plan", Glyph::creditCard, "nav.profile.plan"}};
  // The content asks for 220, so the tabs go beside it only if 220 plus their needed width is
  // within the window. 900 has room for both and 380 has not.
  for (int width : {900, 380}) {
    SCOPED_TRACE(width);
    KitTestWindow window(width, 400);
    auto* leading = Gtk::make_managed<Gtk::Label>("Ada Lovelace");
    auto* bar = Gtk::make_managed<GlassTabBar>(tabs, 0, nullptr, Insets::symmetric(16, 4));
    auto* header = Gtk::make_managed<GlassTabHeader>(*leading, 220, *bar);
    dynamic_cast<Gtk::Box&>(window.page()).pack_start(*header, Gtk::PACK_SHRINK);
    header->show_all();
    window.settle();
    window.settle();
    const bool fits = 220 + bar->neededWidth() <= width;
    // This ties the computed answer to the two widths. If the tabs' needed width changed so far
    // that both windows took the same branch, the test would fail here instead of silently
    // covering only one arrangement.
    EXPECT_EQ(fits, width == 900);
    EXPECT_EQ(header->sideBySide(), fits);
    int x = 0;
    int y = 0;
    // The bar's origin is translated into the header's coordinates, so x and y tell where the
    // header has placed it, whatever containers lie between.
    bar->translate_coordinates(*header, 0, 0, x, y);
    if (fits) {
      // Beside the content the bar gets just its needed width, rounded up so that no label is cut,
      // and ends at the header's right edge. Under the content it takes the full width instead.
      EXPECT_EQ(bar->get_allocated_width(), static_cast<int>(std::ceil(bar->neededWidth())));
      EXPECT_EQ(y, 0);
      EXPECT_EQ(x + bar->get_allocated_width(), width);
    } else {
      EXPECT_EQ(bar->get_allocated_width(), width);
      EXPECT_EQ(y, leading->get_allocated_height()) << "the tabs go under the content";
    }
  }

  KitTestWindow window(400, 300);
  // The bar starts on tab 1, not on the first, so the check at the end can tell this bar with its
  // state from one built anew.
  auto* bar = Gtk::make_managed<GlassTabBar>(tabs, 1, nullptr);
  auto* slot = Gtk::make_managed<GlassTabSlot>(*bar, Insets::symmetric(16, 0));
  dynamic_cast<Gtk::Box&>(window.page()).pack_start(*slot, Gtk::PACK_SHRINK);
  slot->show_all();
  window.settle();
  EXPECT_TRUE(testing::reallyVisible(*bar));
  auto* search = Gtk::make_managed<Gtk::Label>("search field");
  // The lent control gets a GlassCapsule as its parent, and the bar is hidden meanwhile, not
  // destroyed. A null child ends the loan.
  slot->setChild(search);
  window.settle();
  EXPECT_FALSE(testing::reallyVisible(*bar));
  EXPECT_TRUE(testing::reallyVisible(*search));
  EXPECT_NE(dynamic_cast<GlassCapsule*>(search->get_parent()), nullptr);
  slot->setChild(nullptr);
  window.settle();
  EXPECT_TRUE(testing::reallyVisible(*bar));
  EXPECT_EQ(bar->island().selectedIndex(), 1) << "the same bar, as it was";

  struct Padding {
    double clearance;
    bool clear;
    Insets expected;
  };
  // The clearance is added to the 16 at the end side only, 16 + 96 = 112, and only if the caller
  // asks to clear it. The other three sides stay the same in each row.
  for (const Padding& p : std::vector<Padding>{
           {0, true, {16, 0, 16, 8}}, {96, true, {16, 0, 112, 8}}, {96, false, {16, 0, 16, 8}}}) {
    EXPECT_EQ(glassHeaderPadding(p.clearance, p.clear), p.expected) << p.clearance << " " << p.clear;
  }
  // A header reads the clearance of the band above it; below a BelowStatusBand there is none to clear.
  Gtk::Box banded;
  // The band is published on the container and read by the widgets inside it. This box is never
  // put into a window, so the lookup has to work through the parents alone, without any
  // allocation.
  StatusBand::publish(banded, StatusBand{.height = 40, .endClearance = 96});
  auto* header = Gtk::make_managed<Gtk::Box>();
  auto* below = Gtk::make_managed<BelowStatusBand>(*Gtk::make_managed<Gtk::Box>());
  banded.pack_start(*header);
  banded.pack_start(*below);
  // The third row asks to clear, just as the first does, but from inside BelowStatusBand, so the
  // 96 published further up must not reach it.
  for (const auto& [widget, clear, expected] : std::vector<std::tuple<Gtk::Widget*, bool, Insets>>{
           {header, true, {16, 0, 112, 8}},
           {header, false, {16, 0, 16, 8}},
           {below->get_children().front(), true, {16, 0, 16, 8}}}) {
    EXPECT_EQ(glassHeaderPadding(*widget, clear), expected) << clear;
  }

  // A GlassBarPlace built with a control of its own shows that control, and its bar stays hidden
  // without any further call.
  auto* pill = Gtk::make_managed<Gtk::Label>("Search destinations");
  auto* place = Gtk::make_managed<GlassBarPlace>(Insets::symmetric(16, 4), "Search", *pill);
  dynamic_cast<Gtk::Box&>(window.page()).pack_start(*place, Gtk::PACK_SHRINK);
  place->show_all();
  window.settle();
  EXPECT_TRUE(testing::reallyVisible(*pill));
  EXPECT_FALSE(testing::reallyVisible(place->bar()));
}

TEST(BottomBarGeometry, RowsHeightsRadiiAndFootprintFollowTheLabels) {
  struct Case {
    const char* name;
    std::vector<double> labels;
    double windowWidth;
    double textScale;
    double tabHeight;
    int columns;
    double height;
    double radius;
  };
  // The height is rows × tab height + 12: 49 + 12 = 61, 2 × 49 + 12 = 110, 4 × 49 + 12 = 208 and
  // 62 + 12 = 74. The radius is half the height but at most 38, so 61 gives 30.5, 74 gives 37 and
  // the taller bars stop at 38.
  const std::vector<Case> cases = {
      {"one row at text scale 1", {30, 50, 35, 25}, 400, 1, 49, 4, 61, 30.5},
      {"long labels: two rows of two", {150, 150, 150, 150}, 400, 1, 49, 2, 110, 38},
      {"a label over half the width: four rows", {300, 20, 20, 20}, 400, 1, 49, 1, 208, 38},
      {"a large text scale grows the rows", {30, 50, 35, 25}, 400, 2, 62, 4, 74, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The line height comes from the text scale while the label widths are given by hand, so the
    // last row of the table changes only the height of the tabs and not how many fit beside each
    // other.
    const BottomBarGeometry g = BottomBarGeometry::from(
        c.windowWidth, {}, labelsOf(c.labels), BottomBarGeometry::labelLineHeight(c.textScale), false);
    EXPECT_EQ(g.tabHeight, c.tabHeight);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_DOUBLE_EQ(g.height(4), c.height);
    EXPECT_DOUBLE_EQ(g.radius(4), c.radius);
    EXPECT_EQ(g.leftInset, 12);
    EXPECT_EQ(g.rightInset, 12);
    EXPECT_EQ(g.bottomInset, 12);
  }
  // The layout gets the window minus both insets and 8, plus the island's own 10.
  EXPECT_EQ(BottomBarGeometry::availableWidth(400, {}, false), 368);
  EXPECT_EQ(BottomBarGeometry::availableWidth(10, {}, false), 0);
  // The window's own insets are not simply added to the margin: 20 at the bottom gives 12, and 40
  // gives 27. These three calls pass true as the last argument, unlike the table above.
  EXPECT_EQ(BottomBarGeometry::from(400, {.bottom = 20}, labelsOf({30}), 13.2, true).bottomInset, 12);
  EXPECT_EQ(BottomBarGeometry::from(400, {.bottom = 40}, labelsOf({30}), 13.2, true).bottomInset, 27);
  EXPECT_EQ(BottomBarGeometry::from(400, {.left = 5}, labelsOf({30}), 13.2, true).leftInset, 26);

  // Without a published footprint the estimate of the design system applies; under a scope, its value.
  KitTestWindow window(400, 300);
  const std::vector<std::string> labels = {"Build", "Activity", "Phone", "You"};
  const double rows = 1;
  const double label = GlassIslandTabs::layoutFor(window.page(), labels, 400 - 24).labelHeight;
  // The footprint is one row at the measured label height, plus the island's 10, plus 24. It is
  // computed from the labels alone, since no bar has been built in this window.
  EXPECT_DOUBLE_EQ(GlassBottomNavBar::footprint(window.page(), labels, 400),
                   rows * GlassIslandTabs::rowHeight(label) + 10 + 24);
  EXPECT_FALSE(NavBarFootprintScope::maybeOf(window.page()).has_value());
  EXPECT_EQ(theme::islandFootprint(window.page()), 84);
  // The count follows the published values: 73 makes 1, NaN twice makes 3, 73 makes 4, the
  // withdrawal 5, then 80 makes 6 and 90 makes 7. A repeated equal value adds nothing.
  int heard = 0;
  engine::Subscription listening = NavBarFootprintScope::listen([&] { ++heard; });
  NavBarFootprintScope::provide(window.page(), 73);
  NavBarFootprintScope::provide(window.page(), 73);
  EXPECT_EQ(heard, 1) << "an equal value is not news";
  // NaN is unequal even to itself, so a comparison with the value before sees a change each time,
  // and two calls give two notifications.
  NavBarFootprintScope::provide(window.page(), NAN);
  NavBarFootprintScope::provide(window.page(), NAN);
  EXPECT_EQ(heard, 3) << "not-a-number always differs";
  NavBarFootprintScope::provide(window.page(), 73);
  EXPECT_EQ(NavBarFootprintScope::maybeOf(window.page()), 73);
  EXPECT_EQ(theme::islandFootprint(window.page()), 73);
  // A negative height stands for having none: the scope then answers with an empty optional and
  // not with -1.
  NavBarFootprintScope::provide(window.page(), -1);
  EXPECT_FALSE(NavBarFootprintScope::maybeOf(window.page()).has_value());
  EXPECT_EQ(heard, 5) << "a withdrawal is news";
  NavBarFootprintScope::provide(window.page(), -1);
  EXPECT_EQ(heard, 5) << "withdrawing nothing is not";
  // The theme's publishing is the same path: its changes reach the scope's listeners.
  theme::publishIslandFootprint(window.page(), 80);
  theme::publishIslandFootprint(window.page(), 80);
  EXPECT_EQ(heard, 6);
  EXPECT_EQ(NavBarFootprintScope::maybeOf(window.page()), 80);
  int heardByTheme = 0;
  // The path works in both directions. A value provided through the scope notifies those who
  // listen through the theme, and the scope's own listeners hear it as well.
  engine::Subscription theming = theme::listenToIslandFootprint([&] { ++heardByTheme; });
  NavBarFootprintScope::provide(window.page(), 90);
  EXPECT_EQ(heard, 7);
  EXPECT_EQ(heardByTheme, 1);
  theme::publishIslandFootprint(window.page(), -1);
}

TEST(BottomBarTray, DragReleaseAndStretchRules) {
  using namespace bottom_bar_tray;
  struct Release {
    const char* name;
    double open;
    double upward;
    double target;
  };
  // The speed counts upwards, so -301 is a downward fling. Between the limits of about 300 px/s
  // each way the speed is ignored and the position decides, with exactly half counting as open:
  // 0.9 at -299 opens, 0.49 at rest closes.
  for (const Release& c : std::vector<Release>{{"90 % open, flung down at 301 px/s: closes", 0.9, -301, 0},
                                               {"90 % open, 299 px/s down: opens", 0.9, -299, 1},
                                               {"exactly half open at rest: opens", 0.5, 0, 1},
                                               {"a little open, flung up: opens", 0.1, 301, 1},
                                               {"under half at rest: closes", 0.49, 0, 0}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(releaseTarget(c.open, c.upward), c.target);
  }
  EXPECT_EQ(stretchFor(200, 200), 0);
  // The pull beyond the tray is damped: 64 px too far stretches it by 64 × (1 - 1 / 1.55), about
  // 22.7 px. Even a pull of a million stays below 64.
  EXPECT_NEAR(stretchFor(264, 200), 64 * (1 - 1 / 1.55), 1e-9);
  EXPECT_LT(stretchFor(1e6, 200), 64);
  // extentFor is the inverse of the split into an open fraction and a stretch. Without that,
  // taking hold of a stretched tray again would make it jump. The extents lie on both sides of the
  // tray's height of 200.
  for (double extent : {0.0, 50.0, 200.0, 230.0, 400.0}) {
    SCOPED_TRACE(extent);
    const double open = std::clamp(extent / 200, 0.0, 1.0);
    EXPECT_NEAR(extentFor(open, stretchFor(extent, 200), 200), extent, 1e-6) << "a drag resumes where it was";
  }
  // The first window leaves 720 - 96 - 12 - 61 - 8 = 543 for the tray. In a window of 100 the same
  // sum is negative, and the height stops at 0.
  EXPECT_EQ(maxTrayHeight(720, 0, 12, 61), 720 - 96 - 12 - 61 - 8);
  EXPECT_EQ(maxTrayHeight(100, 0, 12, 61), 0);

  // A badge counts with its number even if the action is not marked as a filter. Without a badge
  // an action counts as one only when it is both active and marked, so the sum is 3 + 1 + 0 + 0 =
  // 4.
  TrayAction badged{.label = "Filter", .id = "a.filter", .badge = 3};
  TrayAction on{.label = "Unread", .id = "a.unread", .active = true, .countsAsFilter = true};
  TrayAction onButNotFilter{.label = "Pin", .id = "a.pin", .active = true};
  TrayAction offFilter{.label = "Done", .id = "a.done", .countsAsFilter = true};
  EXPECT_EQ(activeFilters({badged, on, onButNotFilter, offFilter}), 4);
  EXPECT_EQ(activeFilters({}), 0);

  const CriticalSpring spring = CriticalSpring::withResponse(0.35);
  // With a response of 0.35 s the angular frequency is 2π / 0.35, about 17.95. Its square is the
  // stiffness, 322.27, and twice its value is the critical damping, 35.90, for a mass of 1.
  EXPECT_NEAR(spring.stiffness, 322.27, 0.01);
  EXPECT_NEAR(spring.damping, 35.90, 0.01);
  // Critical damping approaches the target without passing it. The tiny allowance is for
  // floating-point rounding only.
  for (double t = 0; t < 2; t += 0.01) {
    EXPECT_LE(spring.positionAt(0, 1, 0, t), 1 + 1e-12) << "no overshoot at " << t;
  }
}

// Each entry remembers who set it, and clear works only for that owner. This lets a new screen
// publish before the old one is torn down, because the late withdrawal of the old one then finds
// an entry that is no longer its own.
TEST(TrayController, TheLastPublisherOfATabOwnsItsEntry) {
  TrayController controller;
  int notified = 0;
  engine::Subscription s = controller.listen([&] { ++notified; });
  const auto a = TrayController::newOwner();
  const auto b = TrayController::newOwner();
  controller.set(1, a, {TrayAction{.label = "A", .id = "a"}});
  controller.set(1, b, {TrayAction{.label = "B", .id = "b"}});
  EXPECT_EQ(controller.actionsFor(1).at(0).id, "b");
  // Owner b has replaced a, so this call changes nothing and notifies nobody: the count stays at
  // 2, one for each set.
  controller.clear(1, a);
  EXPECT_EQ(controller.actionsFor(1).size(), 1u) << "a replaced publisher withdraws nothing";
  EXPECT_EQ(notified, 2);
  controller.clear(1, b);
  EXPECT_TRUE(controller.actionsFor(1).empty());
  EXPECT_TRUE(controller.actionsFor(7).empty());
  EXPECT_EQ(notified, 3);
  // After dispose a set is ignored without an error and without a notification, so a publisher
  // that comes too late does no harm.
  controller.dispose();
  controller.set(1, a, {TrayAction{.label = "A", .id = "a"}});
  EXPECT_TRUE(controller.actionsFor(1).empty());
  EXPECT_EQ(notified, 3);
}

TEST(TrayButtons, CompressKeepsWhatFitsAndMovesTheRestIntoMore) {
  std::vector<std::string> ran;
  // The inner callback copies the id, because the parameter is a reference that ends with the
  // call, while the action is run much later.
  auto plain = [&](const std::string& id, int badge = 0, bool active = false) {
    return TrayAction{.label = id,
                      .id = id,
                      .onPressed = [&ran, id] { ran.push_back(id); },
                      .active = active,
                      .badge = badge};
  };
  TrayAction menu{.label = "C", .id = "C"};
  menu.items = std::vector<GlassMenuItem>{{.id = "x", .title = "X", .section = 0},
                                          {.id = "y", .title = "Y", .section = 1}};
  menu.onSelected = [&](const std::string& item) { ran.push_back("C:" + item); };
  const TrayActionList actions = {plain("A"), plain("B", 2), menu, plain("D", 1, true)};

  EXPECT_EQ(compressTrayActions(actions, 4, "More").size(), 4u);
  // No places means no actions at all, not even the one that collects the rest.
  EXPECT_TRUE(compressTrayActions(actions, 0, "More").empty());
  const TrayActionList one = compressTrayActions(actions, 1, "More");
  ASSERT_EQ(one.size(), 1u);
  // With a single place all four actions move into More, and their badges are added up: 2 from B
  // and 1 from D.
  EXPECT_EQ(one[0].badge, 3);

  // Three places for four actions leave two for actions of their own and one for More, which takes
  // in C and D. It is active and has badge 1 because D is and has.
  const TrayActionList three = compressTrayActions(actions, 3, "More");
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0].id, "A");
  EXPECT_EQ(three[1].id, "B");
  const TrayAction& more = three[2];
  EXPECT_EQ(more.id, "dualScreenBar.more");
  EXPECT_EQ(more.label, "More");
  EXPECT_TRUE(more.active);
  EXPECT_EQ(more.badge, 1);
  ASSERT_TRUE(more.items);
  struct Entry {
    std::string id;
    int section;
  };
  // The ids start with the position among the moved actions, C being 0 and D being 1. Plain
  // actions come first and share section 0, and the entries of a menu follow as position/item,
  // with its sections 0 and 1 moved on to 1 and 2.
  const std::vector<Entry> expected = {{"1", 0}, {"0/x", 1}, {"0/y", 2}};
  ASSERT_EQ(more.items->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*more.items)[i].id, expected[i].id);
    EXPECT_EQ((*more.items)[i].section, expected[i].section);
  }
  // Ids that lead to no action are ignored: a position out of range, a prefix that is not a
  // number, and an empty id. Only "1" and "0/y" run something, and the menu of C gets back its own
  // item id, y.
  for (const char* id : {"1", "0/y", "7", "x/1", ""}) more.onSelected(id);
  EXPECT_EQ(ran, (std::vector<std::string>{"D", "C:y"}));

  struct Clearance {
    double width, height;
    bool left;
    SideBarClearance expected;
  };
  // The last two rows have the same size and differ only in the side, so the side alone explains
  // the change from {12, 84} to {84, 8}.
  for (const Clearance& c : std::vector<Clearance>{{800, 1280, false, {12, 124}},
                                                   {400, 800, false, {12, 180}},
                                                   {800, 400, true, {12, 84}},
                                                   {800, 400, false, {84, 8}}}) {
    EXPECT_EQ(sideBarClearanceFor(c.width, c.height, 0, 0, c.left), c.expected) << c.width << "x" << c.height;
  }
}

// A page with the chrome's scopes around it, as the compact scaffold sets them.
struct ScopedPage {
  // The controller is set on the page and the tests set tab and hidden on the holder inside it, so
  // a lookup has to climb through both levels. The window is kept by reference and must outlive
  // this object.
  explicit ScopedPage(KitTestWindow& window) : window(window) {
    auto& page = dynamic_cast<Gtk::Box&>(window.page());
    page.pack_start(holder, Gtk::PACK_SHRINK);
    holder.show_all();
    chrome_scopes::setBottomBarTools(page, controller);
  }
  // Publishing waits for the frame, so a change of actions or scopes shows in the controller only
  // after this call.
  void settle() {
    window.settle();
    window.settle();
  }
  KitTestWindow& window;
  std::shared_ptr<TrayController> controller = std::make_shared<TrayController>();
  Gtk::Box holder;
};

TEST(TrayActions, PublishAfterTheFrameOnlyInsideATabAndWithdrawWhenHiddenOrGone) {
  KitTestWindow window(400, 600);
  ScopedPage scoped(window);
  const TrayActionList list = {TrayAction{.label = "Search", .id = "activity.search"}};

  // This widget is built with actions but under no tab, so there is no key to publish them under.
  auto* outside = Gtk::make_managed<TrayActions>(list, true);
  scoped.holder.pack_start(*outside);
  scoped.settle();
  EXPECT_FALSE(hasBottomBarTools(*outside));
  EXPECT_FALSE(hasDualScreenBar(*outside));
  for (int tab = 0; tab < 4; ++tab)
    EXPECT_TRUE(scoped.controller->actionsFor(tab).empty()) << "no tab, no entry";

  // The tab is set around a widget that already exists, which must notice the change and publish
  // without being built again.
  chrome_scopes::setTab(scoped.holder, 1);
  scoped.settle();
  EXPECT_TRUE(hasBottomBarTools(*outside));
  EXPECT_FALSE(hasDualScreenBar(*outside));
  ASSERT_EQ(scoped.controller->actionsFor(1).size(), 1u);

  outside->setActions({TrayAction{.label = "Search", .id = "activity.search", .badge = 2}});
  EXPECT_EQ(scoped.controller->actionsFor(1).at(0).badge, 0) << "nothing is published before the frame";
  scoped.settle();
  EXPECT_EQ(scoped.controller->actionsFor(1).at(0).badge, 2);

  // The second argument decides whether the actions go to the tray at all. With false this later
  // publisher must not replace the entry of the first one, although the last one normally wins.
  auto* dutyOnly =
      Gtk::make_managed<TrayActions>(TrayActionList{TrayAction{.id = "phone.addContact"}}, false);
  scoped.holder.pack_start(*dutyOnly);
  scoped.settle();
  EXPECT_EQ(scoped.controller->actionsFor(1).at(0).id, "activity.search")
      << "duo-only actions stay off the tray";

  // Two publishers of one tab: the last wins; the one replaced withdraws nothing.
  auto* second = Gtk::make_managed<TrayActions>(TrayActionList{TrayAction{.id = "second"}}, true);
  scoped.holder.pack_start(*second);
  scoped.settle();
  EXPECT_EQ(scoped.controller->actionsFor(1).at(0).id, "second");
  // The first publisher goes away after being replaced. Its withdrawal carries its own owner, so
  // the entry of the second must survive.
  scoped.holder.remove(*outside);
  delete outside;
  scoped.settle();
  EXPECT_EQ(scoped.controller->actionsFor(1).at(0).id, "second");

  chrome_scopes::setHidden(scoped.holder, true);
  scoped.settle();
  EXPECT_TRUE(scoped.controller->actionsFor(1).empty()) << "a hidden subtree withdraws";
  // Showing the subtree again publishes the same actions without a new setActions call, so the
  // widget has kept its list while it was hidden.
  chrome_scopes::setHidden(scoped.holder, false);
  scoped.settle();
  EXPECT_EQ(scoped.controller->actionsFor(1).at(0).id, "second");

  // A move has two halves: the entry under the old tab is withdrawn and the same actions are
  // published under the new one. Without the first half the old tab would keep a tray for a screen
  // that has left it.
  chrome_scopes::setTab(scoped.holder, 2);
  scoped.settle();
  EXPECT_TRUE(scoped.controller->actionsFor(1).empty()) << "moving to another tab withdraws the old entry";
  EXPECT_EQ(scoped.controller->actionsFor(2).at(0).id, "second");
  scoped.holder.remove(*second);
  delete second;
  scoped.settle();
  EXPECT_TRUE(scoped.controller->actionsFor(2).empty());
}

// A bottom bar in a compact window, driven by a controller of its own.
class BarHarness {
 public:
  explicit BarHarness(theme::ThemeMode mode = theme::ThemeMode::light) : window(400, 720) {
    window.theme().setMode(mode);
    items = appNavigationItems(window.texts());
    std::vector<std::string> labels;
    for (const GlassTabItem& item : items) labels.push_back(item.label);
    // The callbacks only record. A tap does not change the bar's tab here, so a test that wants
    // another tab calls setCurrentIndex itself, as the bar's owner would.
    bar = Gtk::make_managed<BottomBar>(
        window.texts(), items, 0, [this](int index) { taps.push_back(index); }, controller,
        BottomBarGeometry::of(window.page(), labels, false, 400), [this](double open) { reported = open; });
    auto& page = dynamic_cast<Gtk::Box&>(window.page());
    bar->set_vexpand(true);
    page.pack_end(*bar, Gtk::PACK_EXPAND_WIDGET);
    window.window().set_focus_visible(true);
    // The constructor takes a geometry but not the window's height. The height follows here, and
    // with it the room for the tray.
    bar->setGeometry(BottomBarGeometry::of(window.page(), labels, false, 400), 720);
    settle();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) window.settle();
  }
  // Each publication uses the one owner of the harness, so publishing again for a tab replaces its
  // entry, and the bar has settled on the new tools when this returns.
  void publish(int tab, TrayActionList actions) {
    controller->set(tab, owner, std::move(actions));
    settle();
  }
  void screenshot(const std::string& name) {
    settle();
    testing::writeScreenshot(window.window(), "bottom_bar", name);
  }

  KitTestWindow window;
  std::shared_ptr<TrayController> controller = std::make_shared<TrayController>();
  TrayController::Owner owner = TrayController::newOwner();
  std::vector<GlassTabItem> items;
  // The page owns the managed bar, so this pointer is not deleted here and is valid as long as the
  // window is.
  BottomBar* bar = nullptr;
  std::vector<int> taps;
  // An open fraction lies between 0 and 1, so -1 means that the bar has not reported yet.
  double reported = -1;
};

// The list holds one action of each kind that the tests need: one that leaves the tray open, one
// that closes it, a filter with an optional count, a menu and a menu without items. The callbacks
// write to the caller's vector, which must be alive whenever an action runs.
TrayActionList activityTools(std::vector<std::string>& ran, int filterBadge = 0) {
  TrayAction more{.icon = Glyph::dotsThree, .label = "More", .id = "activity.more"};
  more.items =
      std::vector<GlassMenuItem>{{.id = "newest", .title = "Newest first", .section = 0, .checked = true},
                                 {.id = "oldest", .title = "Oldest first", .section = 0, .checked = false},
                                 {.id = "clear", .title = "Clear all", .destructive = true, .section = 1}};
  more.onSelected = [&ran](const std::string& id) { ran.push_back("more:" + id); };
  // Set on the menu's action, this holds for each of its items: choosing one closes the tray.
  more.closesTools = true;
  TrayAction empty{.label = "Nothing", .id = "activity.nothing"};
  // An empty list differs from no list. The action is then a menu with nothing to choose, and the
  // bar leaves it out.
  empty.items = std::vector<GlassMenuItem>{};
  return {
      TrayAction{.icon = Glyph::listChecks,
                 .label = "Shortcut",
                 .id = "activity.shortcut",
                 .onPressed = [&ran] { ran.push_back("shortcut"); }},
      TrayAction{.icon = Glyph::magnifyingGlass,
                 .label = "Search",
                 .id = "activity.search",
                 .hint = std::string("Search the activity"),
                 .onPressed = [&ran] { ran.push_back("search"); },
                 .closesTools = true},
      TrayAction{.icon = Glyph::funnelSimple,
                 .label = "Filter",
                 .id = "activity.filter",
                 .onPressed = [&ran] { ran.push_back("filter"); },
                 .active = filterBadge > 0,
                 .badge = filterBadge,
                 .countsAsFilter = true},
      more,
      empty,
  };
}

// A pointer drag from (x, y) of `widget` by `dy` in `steps` motions, sent to the innermost GDK window under
// the point as the X server would.
void dragOn(Gtk::Widget& widget, int x, int y, int dy, int steps) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(widget.gobj()));
  int wx = 0;
  int wy = 0;
  gtk_widget_translate_coordinates(GTK_WIDGET(widget.gobj()), top, x, y, &wx, &wy);
  GdkWindow* root = gtk_widget_get_window(top);
  // From the toplevel's window this goes down one level at a time, making the point relative to
  // each window it enters. GDK lists the children with the topmost first, so the first one that
  // contains the point is the one a pointer would hit.
  auto innermost = [root](double px, double py, double& cx, double& cy) {
    GdkWindow* child = root;
    cx = px;
    cy = py;
    for (;;) {
      GdkWindow* inner = nullptr;
      for (GList* l = gdk_window_peek_children(child); l; l = l->next) {
        auto* w = GDK_WINDOW(l->data);
        if (!gdk_window_is_visible(w)) continue;
        int x0 = 0;
        int y0 = 0;
        gdk_window_get_position(w, &x0, &y0);
        if (cx >= x0 && cy >= y0 && cx < x0 + gdk_window_get_width(w) && cy < y0 + gdk_window_get_height(w)) {
          inner = w;
          cx -= x0;
          cy -= y0;
          break;
        }
      }
      if (!inner) return child;
      child = inner;
    }
  };
  double cx = 0;
  double cy = 0;
  // The target is found once, at the press, and used for the whole drag. A real pointer behaves
  // the same way: while the button is held, its events go to the window where it was pressed, even
  // far outside it.
  GdkWindow* target = innermost(wx, wy, cx, cy);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(root));
  auto send = [&](GdkEventType type, double offset) {
    GdkEvent* event = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY) {
      // gdk_event_free releases the event's window, so the event needs a reference of its own.
      // Without it each event would take away one that belongs to the widget.
      event->motion.window = GDK_WINDOW(g_object_ref(target));
      event->motion.send_event = TRUE;
      event->motion.x = cx;
      event->motion.y = cy + offset;
      // The state says that button 1 is held during the motions. The release carries it too,
      // because the state describes the moment before the event, and the press therefore has none.
      event->motion.state = GDK_BUTTON1_MASK;
    } else {
      event->button.window = GDK_WINDOW(g_object_ref(target));
      event->button.send_event = TRUE;
      event->button.x = cx;
      event->button.y = cy + offset;
      event->button.button = 1;
      if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK;
    }
    // An event made by hand has no device, while GTK's gestures and grabs go by the device, so the
    // seat's pointer is filled in.
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
  };
  send(GDK_BUTTON_PRESS, 0);
  // The motions divide the way evenly and the last one reaches the full distance, so the release
  // adds no movement of its own.
  for (int i = 1; i <= steps; ++i) send(GDK_MOTION_NOTIFY, static_cast<double>(dy) * i / steps);
  send(GDK_BUTTON_RELEASE, dy);
}

// The bar's own gesture: a pull on a tab opens the tray and a push closes it, without selecting the tab;
// without tools the same pull does nothing.
TEST(BottomBar, APointerPullOnTheBarOpensTheTrayOnlyWhenTheTabHasTools) {
  BarHarness h;
  dragOn(h.bar->tab(1), 20, 30, -120, 6);
  h.settle();
  EXPECT_EQ(h.bar->openFraction(), 0) << "without tools a pull does nothing";
  EXPECT_TRUE(h.taps.empty()) << "a release away from the tab is no tap";
  // A plain click at the same point does select. This shows that the tab can be hit there, so the
  // missing tap before was due to the drag.
  testing::clickAt(h.bar->tab(1), 20, 30);
  EXPECT_EQ(h.taps, std::vector<int>{1});

  std::vector<std::string> ran;
  h.publish(0, activityTools(ran));
  h.taps.clear();
  // A pull over 0.8 of the tray's height ends well past half, so it settles open. The push back by
  // the same distance ends well below half and settles closed.
  dragOn(h.bar->tab(1), 20, 30, -static_cast<int>(h.bar->trayHeight() * 0.8), 8);
  h.settle();
  EXPECT_EQ(h.bar->openFraction(), 1);
  EXPECT_TRUE(h.taps.empty()) << "a pull is not a tap";
  dragOn(h.bar->tab(1), 20, 30, static_cast<int>(h.bar->trayHeight() * 0.8), 8);
  h.settle();
  EXPECT_EQ(h.bar->openFraction(), 0);
  EXPECT_TRUE(h.taps.empty());
}

TEST(BottomBar, ATabWithoutActionsHasNoHandleAndNoDrag) {
  BarHarness h;
  EXPECT_FALSE(h.bar->hasTools());
  EXPECT_FALSE(testing::reallyVisible(h.bar->handle()));
  // The drag is driven directly here, past any pointer handling, so the bar itself has to refuse
  // it when the tab has no tools.
  h.bar->dragStart();
  h.bar->dragUpdate(-300);
  h.bar->dragEnd(0);
  EXPECT_EQ(h.bar->openFraction(), 0);
  // Without tools the bar is just as high as its geometry says for four tabs, with nothing added
  // for a handle or tray.
  EXPECT_EQ(h.bar->barHeight(), h.bar->geometry().height(4));
  EXPECT_EQ(testing::accessibleId(h.bar->indicator()), "nav.indicator");
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(testing::accessibleId(h.bar->tab(i)), h.items[static_cast<std::size_t>(i)].id);
    EXPECT_EQ(testing::accessibleName(h.bar->tab(i)), h.items[static_cast<std::size_t>(i)].label);
    EXPECT_EQ(h.bar->tab(i).selectedState(), i == 0);
  }
}

TEST(BottomBar, TheTrayShowsTheTabsActionsRunsThemAndClosesWhenAsked) {
  BarHarness h;
  std::vector<std::string> ran;
  h.publish(0, activityTools(ran));
  ASSERT_TRUE(h.bar->hasTools());
  EXPECT_TRUE(testing::reallyVisible(h.bar->handle()));
  EXPECT_EQ(testing::accessibleId(h.bar->handle()), "bottomBar.tools");
  EXPECT_EQ(testing::accessibleName(h.bar->handle()), "Show tools");
  EXPECT_GT(h.bar->trayHeight(), 100);
  EXPECT_EQ(h.bar->tool("activity.nothing"), nullptr) << "a menu without items is not shown";
  // A menu is spread out in the tray: each item becomes a tool of its own, with the id of the
  // action, a dot and the id of the item.
  for (const char* id : {"activity.shortcut", "activity.search", "activity.filter", "activity.more.newest",
                         "activity.more.oldest", "activity.more.clear"}) {
    ASSERT_NE(h.bar->tool(id), nullptr) << id;
    EXPECT_EQ(testing::accessibleId(*h.bar->tool(id)), id);
  }
  EXPECT_EQ(h.bar->tool("activity.more.newest")->selectedState(), true);

  h.bar->handle().tap();
  h.settle();
  EXPECT_EQ(h.bar->openFraction(), 1) << "animations off: the tray is open at once";
  EXPECT_EQ(h.reported, 1);
  EXPECT_EQ(testing::accessibleName(h.bar->handle()), "Hide tools");
  EXPECT_EQ(h.bar->handle().expanded(), true);
  EXPECT_TRUE(testing::reallyVisible(*h.bar->tool("activity.shortcut")));

  struct Step {
    const char* id;
    std::string ran;
    double openAfter;
  };
  // The steps share one bar. The first action leaves the tray open for the second one, and the
  // other two close it, so the tray is opened again only where it was closed.
  for (const Step& step : std::vector<Step>{{"activity.shortcut", "shortcut", 1},
                                            {"activity.search", "search", 0},
                                            {"activity.more.oldest", "more:oldest", 0}}) {
    SCOPED_TRACE(step.id);
    if (h.bar->openFraction() == 0) {
      h.bar->toggle();
      h.settle();
    }
    h.bar->tool(step.id)->tap();
    h.settle();
    // This stops the test if nothing has run, since back() on an empty vector is undefined.
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back(), step.ran);
    EXPECT_EQ(h.bar->openFraction(), step.openAfter);
  }

  // Escape closes an open tray from the keyboard.
  h.bar->toggle();
  h.settle();
  h.bar->tool("activity.shortcut")->grab_focus();
  testing::pressKey(h.window.window(), GDK_KEY_Escape);
  h.settle();
  EXPECT_EQ(h.bar->openFraction(), 0);
}

TEST(BottomBar, DragsOpenTheTrayStretchPastItAndSettleOnRelease) {
  BarHarness h;
  std::vector<std::string> ran;
  h.publish(0, activityTools(ran));
  // The pulls are given as parts of the measured height, so the expected fractions hold whatever
  // the fonts make of the tray.
  const double tray = h.bar->trayHeight();
  struct Case {
    const char* name;
    double pull;
    double velocity;
    double openWhileHeld;
    double stretchWhileHeld;
    double settled;
  };
  // At rest, 0.3 falls back and 0.6 opens. The third row would fall back at 0.2 too, but its fling
  // decides. The last row goes 64 px beyond the tray and is damped to about 22.7 px, which must be
  // gone after the release.
  for (const Case& c : std::vector<Case>{
           {"a short pull falls back", tray * 0.3, 0, 0.3, 0, 0},
           {"past half opens", tray * 0.6, 0, 0.6, 0, 1},
           {"a short pull flung up opens", tray * 0.2, -400, 0.2, 0, 1},
           {"64 px beyond the tray stretches and springs back", tray + 64, 0, 1, 64 * (1 - 1 / 1.55), 1},
       }) {
    SCOPED_TRACE(c.name);
    h.bar->close();
    h.settle();
    h.bar->dragStart();
    // Pointer coordinates grow downwards, so a pull up is negative, and so is the speed given to
    // dragEnd: -400 is a fling up. In releaseTarget the sign is the other way round.
    h.bar->dragUpdate(-c.pull);
    EXPECT_NEAR(h.bar->openFraction(), c.openWhileHeld, 1e-9);
    EXPECT_NEAR(h.bar->stretch(), c.stretchWhileHeld, 1e-9);
    h.bar->dragEnd(c.velocity);
    h.settle();
    EXPECT_EQ(h.bar->openFraction(), c.settled);
    EXPECT_EQ(h.bar->stretch(), 0);
  }
}

// The handle's texts are built when the actions change, not on the frames of the spring: across a drag and
// two settles its name changes only as the tray opens and closes, the chip's text and the description only
// when the count of filters does.
TEST(BottomBar, TheHandleTextsFollowTheActionsNotTheSpringFrames) {
  BarHarness h;
  std::vector<std::string> ran;
  h.publish(0, activityTools(ran, 3));
  AtkObject* handle = h.bar->handle().get_accessible()->gobj();
  Gtk::Label* chip = nullptr;
  // The chip is found by its text, which therefore has to match the count of 3 published above.
  for (Gtk::Label* label : testing::findAllOf<Gtk::Label>(h.bar->handle())) {
    if (label->get_text() == "3 filters on") chip = label;
  }
  ASSERT_NE(chip, nullptr);
  struct Counts {
    int name = 0;
    int description = 0;
    int chip = 0;
  } counts;
  // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast. It cannot
  // capture, so each connection passes the counter to raise as its data.
  auto count = +[](GObject*, GParamSpec*, gpointer data) { ++*static_cast<int*>(data); };
  const gulong names = g_signal_connect(handle, "notify::accessible-name", G_CALLBACK(count), &counts.name);
  const gulong descriptions =
      g_signal_connect(handle, "notify::accessible-description", G_CALLBACK(count), &counts.description);
  const gulong chipTexts = g_signal_connect(chip->gobj(), "notify::label", G_CALLBACK(count), &counts.chip);

  // With animations off the tray would jump to its end, and there would be no spring frames on
  // which the texts could wrongly be set again.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  h.bar->dragStart();
  // Twenty steps of 3 % of the height add up to 60 %, past half, so the release at rest settles
  // open.
  for (int i = 0; i < 20; ++i) h.bar->dragUpdate(-h.bar->trayHeight() * 0.6 / 20);
  EXPECT_EQ(testing::accessibleName(h.bar->handle()), "Hide tools");
  h.bar->dragEnd(0);
  EXPECT_TRUE(testing::runMainLoopUntil([&] { return h.bar->openFraction() == 1; }));
  h.bar->close();
  EXPECT_TRUE(testing::runMainLoopUntil([&] { return h.bar->openFraction() == 0; }));
  // The setting is shared by the whole process, and the other tests count on a tray that is at its
  // end as soon as they settle.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  h.settle();
  EXPECT_EQ(testing::accessibleName(h.bar->handle()), "Show tools");
  EXPECT_EQ(counts.name, 2) << "Hide as it opens, Show once closed";
  EXPECT_EQ(counts.description, 0);
  EXPECT_EQ(counts.chip, 0);

  // One filter instead of three changes both texts, each exactly once, and also tests the
  // singular. The handle's name has no part in it.
  h.publish(0, activityTools(ran, 1));
  EXPECT_EQ(chip->get_text(), "1 filter on");
  EXPECT_EQ(h.bar->handle().get_accessible()->get_description(), "1 filter on");
  EXPECT_EQ(counts.chip, 1);
  EXPECT_EQ(counts.description, 1);
  h.publish(0, activityTools(ran, 1));
  EXPECT_EQ(counts.chip, 1) << "the same count again: the same texts";

  // A tab without tools hides the handle from assistive technology; tools again make it a button again.
  h.bar->setCurrentIndex(1);
  h.settle();
  // The handle's accessible object stays the same and only changes its role, so the pointer taken
  // at the start is still valid here.
  EXPECT_EQ(atk_object_get_role(handle), ATK_ROLE_REDUNDANT_OBJECT);
  h.bar->setCurrentIndex(0);
  h.settle();
  EXPECT_EQ(atk_object_get_role(handle), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(testing::accessibleName(h.bar->handle()), "Show tools");
  // The counters live on the stack and are gone before the bar is, as the harness was declared
  // first. A signal sent while the bar is torn down would write to them, so the handlers are
  // removed here.
  g_signal_handler_disconnect(handle, names);
  g_signal_handler_disconnect(handle, descriptions);
  g_signal_handler_disconnect(chip->gobj(), chipTexts);
}

TEST(BottomBar, TabChangesKeepTheOldToolsWhileTheTrayClosesAndCountFilters) {
  BarHarness h;
  std::vector<std::string> ran;
  // Tabs 1 and 2 get different tools and tab 0 none, so each change below leads to a tray that can
  // be told from the one before.
  h.publish(1, activityTools(ran, 3));
  h.publish(2, {TrayAction{.label = "New message", .id = "phone.newMessage"}});

  // Closed tray: a tab change shows the new tab's tools at once.
  h.bar->setCurrentIndex(1);
  h.settle();
  EXPECT_NE(h.bar->tool("activity.filter"), nullptr);
  EXPECT_EQ(h.bar->activeFilterCount(), 3);
  EXPECT_TRUE(h.bar->filterChipShown());
  EXPECT_EQ(h.window.texts().bottomBarFiltersOn(3), "3 filters on");
  EXPECT_EQ(h.bar->handle().get_accessible()->get_description(), "3 filters on");

  h.bar->toggle();
  h.settle();
  EXPECT_FALSE(h.bar->filterChipShown()) << "the chip shows only while the tray is less than half open";

  // Open tray and animations on: the old tools stay, inert, while it settles closed.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  h.bar->setCurrentIndex(2);
  EXPECT_TRUE(h.bar->showsHeldTools());
  EXPECT_NE(h.bar->tool("activity.filter"), nullptr);
  // The tools on view still belong to the tab that was left, so a press on them while the tray
  // closes must not run anything.
  EXPECT_FALSE(h.bar->tool("activity.filter")->is_sensitive());
  EXPECT_TRUE(testing::runMainLoopUntil([&] { return h.bar->openFraction() == 0; }));
  // The old tools are exchanged once the tray is closed. The bar is given time for that before the
  // new tab's tools are looked up.
  h.settle();
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  EXPECT_FALSE(h.bar->showsHeldTools());
  EXPECT_EQ(h.bar->tool("activity.filter"), nullptr);
  EXPECT_NE(h.bar->tool("phone.newMessage"), nullptr);

  // To a tab without tools: the handle goes.
  h.bar->setCurrentIndex(0);
  h.settle();
  EXPECT_FALSE(h.bar->hasTools());
  EXPECT_FALSE(testing::reallyVisible(h.bar->handle()));
}

TEST(BottomBar, TabsSelectAndReselectByPointerAndKeyboard) {
  BarHarness h;
  struct Step {
    const char* name;
    int tab;
    bool keyboard;
  };
  for (const Step& s : std::vector<Step>{{"click Phone", 2, false},
                                         {"click Phone again", 2, false},
                                         {"Enter on You", 3, true},
                                         {"Space on Build", 0, true}}) {
    SCOPED_TRACE(s.name);
    // The list is emptied for each step, so the expectation below also fails if one tap reports
    // twice.
    h.taps.clear();
    if (s.keyboard) {
      h.bar->tab(s.tab).grab_focus();
      EXPECT_EQ(h.window.window().get_focus(), &h.bar->tab(s.tab));
      // Both keys that activate a button are covered: Space on the first tab and Return on the
      // other.
      testing::pressKey(h.window.window(), s.tab == 0 ? GDK_KEY_space : GDK_KEY_Return);
    } else {
      testing::clickAt(h.bar->tab(s.tab), 10, 10);
    }
    h.settle();
    EXPECT_EQ(h.taps, std::vector<int>{s.tab}) << "every tap reports, the selected tab's too";
    // The bar has only reported the tap so far. The test now moves the selection, as the bar's
    // owner would, and this also makes the second click on Phone a real tap on the selected tab.
    h.bar->setCurrentIndex(s.tab);
    h.settle();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.bar->tab(i).selectedState(), i == s.tab);
    // The pill lies under the selected tab.
    int x = 0;
    int y = 0;
    // The tab's origin seen from the indicator is (0, 0) only if both have the same top left
    // corner, so the pill has arrived and is not still on its way.
    h.bar->tab(s.tab).translate_coordinates(h.bar->indicator(), 0, 0, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
}

// This test makes no comparison of its own: it writes the pictures for people to look at.
TEST(BottomBar, PicturesOfTheCompactBarInBothPalettes) {
  for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
    const std::string name = mode == theme::ThemeMode::light ? "light" : "dark";
    BarHarness h(mode);
    std::vector<std::string> ran;
    // Two filters are on, so the closed picture has the chip with their count, which an open tray
    // does not show.
    h.publish(1, activityTools(ran, 2));
    h.bar->setCurrentIndex(1);
    h.settle();
    h.screenshot("bottom-bar-closed-" + name);
    h.bar->toggle();
    // The harness makes the focus visible, so the open picture also shows a tool with the keyboard
    // focus.
    h.bar->tool("activity.search")->grab_focus();
    h.screenshot("bottom-bar-open-" + name);
  }
}

}  // namespace
}  // namespace velmora::widgets
