// Shimmer and skeletons in real windows: when the sweep runs (shown, enabled, animations on) and when not a
// single frame is scheduled, the band's stops and its direction in right-to-left text as painted, blocks
// outside a shimmer drawn static, the composite skeletons' shapes and row counts, growth with larger text,
// the layout ghost that holds a real view's room without letting it be drawn, clicked or focused, and the
// receptionist screens' shapes.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include "clientcore/core/widgets/skeletons/layout_ghost.h"
#include "clientcore/core/widgets/skeletons/screen_skeletons.h"
#include "clientcore/core/widgets/skeletons/shimmer_loading.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::drainMainLoop;
using testing::findAllOf;
using testing::PageTestWindow;
using testing::runMainLoopUntil;
using testing::ScopedTextScale;

// Goes by the ATK role alone: a widget counts as hidden when its accessible object has the
// redundant-object role, whatever its name or visibility.
bool hiddenFromAssistiveTechnology(Gtk::Widget& widget) {
  return atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(widget.gobj()))) ==
         ATK_ROLE_REDUNDANT_OBJECT;
}

// One shimmer is taken through its states in turn: shown, hidden, shown again, disabled, enabled,
// animations off. Each step starts from the running loop the step before it left, so the order of
// the blocks matters.
TEST(ShimmerLoading, SweepsOnlyWhileEnabledShownAndAnimated) {
  PageTestWindow window(600, 400, /*animations=*/true);
  auto* stack = Gtk::make_managed<Gtk::Stack>();
  auto* line = Gtk::make_managed<SkeletonLine>(std::nullopt, 14);
  auto* shimmer = Gtk::make_managed<ShimmerLoading>(*line);
  auto* other = Gtk::make_managed<Gtk::Label>("another page");
  stack->add(*shimmer, "loading");
  stack->add(*other, "other");
  // With a transition the page being left would stay on screen while it slides or fades out, and
  // the loop could rightly still run when it is checked.
  stack->set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  window.show(stack);
  // A Gtk::Stack switches only to a child that is itself visible, so the page is chosen after the
  // window has shown the stack.
  stack->set_visible_child(*shimmer);
  window.settle();

  ASSERT_TRUE(shimmer->loop().running());
  EXPECT_EQ(line->link().scope(), shimmer);
  EXPECT_EQ(shimmer->blockCount(), 1u);
  const std::uint64_t before = shimmer->loop().frames();
  // A running flag alone would not prove that frames arrive, so at least three more must be
  // counted. The wait ends as soon as they are there.
  ASSERT_TRUE(runMainLoopUntil([&] { return shimmer->loop().frames() > before + 2; }));
  EXPECT_TRUE(line->link().sweepPhase().has_value());

  // Hidden page: no ticks at all until it is shown again.
  stack->set_visible_child(*other);
  window.settle();
  EXPECT_FALSE(shimmer->loop().running());
  // The count is read after the switch has settled, so a last frame run during the switch is not
  // held against the hidden page.
  const std::uint64_t hidden = shimmer->loop().frames();
  for (int i = 0; i < 20; ++i) drainMainLoop();
  EXPECT_EQ(shimmer->loop().frames(), hidden);
  stack->set_visible_child(*shimmer);
  window.settle();
  EXPECT_TRUE(shimmer->loop().running());

  // No main loop turn comes between setEnabled and the checks here: the loop has to stop, the
  // phase vanish and the loop start again within the calls themselves.
  shimmer->setEnabled(false);
  EXPECT_FALSE(shimmer->loop().running());
  EXPECT_FALSE(line->link().sweepPhase().has_value());
  shimmer->setEnabled(true);
  EXPECT_TRUE(shimmer->loop().running());

  // Animations turned off on the desktop: static shapes, no frames.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
  // The setting is changed from outside the shimmer, so the loop gets a turn to deliver the change
  // before the state is read.
  drainMainLoop();
  EXPECT_FALSE(shimmer->loop().running());
  EXPECT_FALSE(shimmer->active());
  EXPECT_FALSE(line->link().sweepPhase().has_value());
}

// Animations are off before the skeleton exists, so its frame count must be exactly zero and not
// just unchanged, as for the hidden page in the test above.
TEST(ShimmerLoading, WithAnimationsOffNoFrameIsEverScheduled) {
  PageTestWindow window(600, 400, /*animations=*/false);
  auto& skeleton = window.show(Gtk::make_managed<ListRowSkeleton>(5));
  for (int i = 0; i < 20; ++i) drainMainLoop();
  EXPECT_FALSE(skeleton.loop().running());
  EXPECT_EQ(skeleton.loop().frames(), 0u);
  for (SkeletonTextLine* line : findAllOf<SkeletonTextLine>(skeleton)) {
    // The skeleton is itself the shimmer scope of its lines. They are linked to it even though
    // nothing moves; what makes them static is the missing phase, not a missing scope.
    EXPECT_EQ(line->link().scope(), &skeleton);
    EXPECT_FALSE(line->link().sweepPhase().has_value());
  }
}

// Two blocks sit in the same box of the same window, and only the one inside a ShimmerLoading gets
// a phase. The link therefore goes by a block's ancestors, not by its window or siblings.
TEST(ShimmerLoading, BlocksOutsideAShimmerAreStatic) {
  PageTestWindow window(600, 400, /*animations=*/true);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* loose = Gtk::make_managed<SkeletonLine>(120.0, 14);
  auto* inner = Gtk::make_managed<SkeletonCircle>(24);
  box->pack_start(*loose, Gtk::PACK_SHRINK);
  box->pack_start(*Gtk::make_managed<ShimmerLoading>(*inner), Gtk::PACK_SHRINK);
  window.show(box);
  EXPECT_EQ(loose->link().scope(), nullptr);
  EXPECT_FALSE(loose->link().sweepPhase().has_value());
  EXPECT_TRUE(inner->link().sweepPhase().has_value());
  // A vertical box offers its children the full width of the column, yet the blocks keep the size
  // they were made with instead of stretching.
  EXPECT_EQ(loose->get_allocated_width(), 120);
  EXPECT_EQ(inner->get_allocated_width(), 24);
  EXPECT_EQ(inner->get_allocated_height(), 24);
}

TEST(ShimmerSweep, StopsRunFromBeforeTheStartToPastTheEndOnePeriod) {
  struct Case {
    double t;
    std::vector<double> stops;
  };
  // The cases fit a band whose middle is at 2t - 0.5 with edges 0.3 to either side, each clamped
  // to 0..1. At t = 0.25 the middle is 0 and the edges are -0.3 and 0.3, giving 0, 0, 0.3. At t =
  // 0 and t = 1 all three stops meet at one edge, so the band is outside the block when the period
  // starts over.
  for (const Case& c : {Case{0, {0, 0, 0}}, Case{0.25, {0, 0, 0.3}}, Case{0.5, {0.2, 0.5, 0.8}},
                        Case{0.75, {0.7, 1, 1}}, Case{1, {1, 1, 1}}}) {
    SCOPED_TRACE(c.t);
    const std::vector<double> stops = shimmerStops(c.t);
    ASSERT_EQ(stops.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(stops[i], c.stops[i], 1e-9);
  }
}

// The green channel of the painted block every 20 px along its middle (the band changes the pixels it
// crosses).
std::vector<int> paintedRow(Gtk::Widget& block, std::optional<double> phase) {
  const int width = 200, height = 10;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  // The one shape covers the whole surface, so each sample lands on it. The widget is handed over
  // along with the phase because the painting depends on its text direction.
  paintSkeletonShapes(cr, block, {{0, 0, static_cast<double>(width), static_cast<double>(height), 0}}, phase);
  // Cairo may still hold drawing back; the surface must be flushed before its bytes are read
  // directly.
  surface->flush();
  std::vector<int> row;
  const unsigned char* data = surface->get_data();
  // Row 5 is the middle of the 10 rows, and the stride is used because a row may be padded. A
  // pixel has 4 bytes, which on a little-endian machine run blue, green, red, alpha, hence + 1.
  // Ten samples result, and sample i is the pixel at x = 20 * i.
  for (int x = 0; x < width; x += 20) row.push_back(data[5 * surface->get_stride() + x * 4 + 1]);  // green
  return row;
}

TEST(ShimmerSweep, TheBandCrossesFromTheStartEdgeAndRightToLeftInRightToLeftText) {
  PageTestWindow window(400, 200);
  auto& block = window.show(Gtk::make_managed<SkeletonLine>(200.0, 10));
  window.theme().setMode(theme::ThemeMode::light);  // the band lightens the dark ink
  drainMainLoop();
  // At t = 0.35 the band's middle is at 0.2 of the width: near the start edge.
  block.set_direction(Gtk::TEXT_DIR_LTR);
  // With the stops at 0, 0.2 and 0.5 the band covers x = 0 to 100 and peaks at x = 40, which is
  // sample 2. Sample 8, at x = 160, lies beyond it and shows the plain ink.
  const std::vector<int> ltr = paintedRow(block, 0.35);
  block.set_direction(Gtk::TEXT_DIR_RTL);
  const std::vector<int> rtl = paintedRow(block, 0.35);
  ASSERT_EQ(ltr.size(), 10u);
  // x = 40 of 200 carries the band from the left; x = 160 from the right, mirrored.
  EXPECT_GT(ltr[2], ltr[0]);
  EXPECT_GT(ltr[2], ltr[8]);
  EXPECT_GT(rtl[8], rtl[0]);
  EXPECT_GT(rtl[8], rtl[2]);
  // The tolerance is for pixel centres: 40.5 mirrors to 159.5 in a width of 200, while the sample
  // at x = 160 has its centre at 160.5, so the two shades may differ by a step.
  EXPECT_NEAR(ltr[2], rtl[8], 1);
  // The first value of the reversed row is the sample at x = 180. It lies outside the
  // left-to-right band just as x = 0 lies outside the right-to-left one, so both must be exactly
  // the same ink.
  EXPECT_EQ(std::vector<int>(ltr.rbegin(), ltr.rend())[0], rtl[0]);
  // Without a phase the block is one flat colour.
  const std::vector<int> flat = paintedRow(block, std::optional<double>());
  EXPECT_EQ(std::count(flat.begin(), flat.end(), flat[0]), static_cast<long>(flat.size()));
}

TEST(ListRowSkeleton, RowsOfACardWithDividersAtTheTextColumn) {
  struct Case {
    int count;
    bool twoLines;
  };
  // Five two-line rows make 5 circles, 10 text lines and 4 dividers; three one-line rows make 3, 3
  // and 2. The single row is the edge case, with no divider at all.
  for (const Case& c : {Case{5, true}, Case{3, false}, Case{1, true}}) {
    SCOPED_TRACE(std::to_string(c.count) + (c.twoLines ? " two-line rows" : " one-line rows"));
    PageTestWindow window(600, 800);
    auto& skeleton = window.show(Gtk::make_managed<ListRowSkeleton>(c.count, c.twoLines));
    const auto circles = findAllOf<SkeletonCircle>(skeleton);
    EXPECT_EQ(circles.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(findAllOf<SkeletonTextLine>(skeleton).size(),
              static_cast<std::size_t>(c.count * (c.twoLines ? 2 : 1)));
    const auto dividers = findAllOf<Gtk::Separator>(skeleton);
    EXPECT_EQ(dividers.size(), static_cast<std::size_t>(c.count - 1));
    for (Gtk::Separator* divider : dividers) EXPECT_EQ(divider->get_margin_start(), 60);
    for (SkeletonCircle* circle : circles) {
      EXPECT_EQ(circle->get_allocated_width(), 24);
      // The row is found two parents above its circle, so this check depends on that nesting.
      // Another container around the circle would make it measure something other than the row.
      EXPECT_GE(circle->get_parent()->get_parent()->get_allocated_height(), 56);  // the row
    }
    for (SkeletonTextLine* line : findAllOf<SkeletonTextLine>(skeleton)) {
      EXPECT_TRUE(hiddenFromAssistiveTechnology(*line));
      const SkeletonShape bar = line->bar();
      // These exact heights hold at the normal text scale; under a larger one the bars grow with
      // the text.
      EXPECT_TRUE(bar.height == 14 || bar.height == 12) << bar.height;
    }
  }
}

// The receptionist screens' shapes: rows with their leading kind, body lines (the last one short), dividers
// only between rows and the trailing control's room kept; the editor with its preview card only when asked;
// each one node for assistive technology, named by its label.
TEST(ReceptionistSkeletons, RowsLinesDividersAndOneNamedNode) {
  struct Case {
    int count;
    ReceptionistRowLeading leading;
    int lines;
  };
  // Five glyph rows of two body lines give 5 circles, 15 text lines and 4 dividers. The one avatar
  // row has its title line alone, without circle or divider. Four rows without a leading shape
  // give 8 text lines and 3 dividers.
  for (const Case& c : {Case{5, ReceptionistRowLeading::glyph, 2}, Case{1, ReceptionistRowLeading::avatar, 0},
                        Case{4, ReceptionistRowLeading::none, 1}}) {
    SCOPED_TRACE(std::to_string(c.count) + " rows of " + std::to_string(c.lines) + " lines");
    PageTestWindow window(600, 800);
    // The trailing control is given as a function and not as a widget, because a GTK widget has a
    // single parent and each row needs a control of its own to measure.
    auto& skeleton = window.show(Gtk::make_managed<ReceptionistRowsSkeleton>(ReceptionistRowsOptions{
        .count = c.count,
        .leading = c.leading,
        .dividerIndent = 60,
        .lines = c.lines,
        .trailing = [] { return static_cast<Gtk::Widget*>(Gtk::make_managed<Gtk::Button>("Go")); },
        .semanticsLabel = std::string("Checking")}));
    EXPECT_EQ(findAllOf<Gtk::Separator>(skeleton).size(), static_cast<std::size_t>(c.count - 1));
    // The avatar kind is not drawn with a SkeletonCircle, so the count is zero for it as well as
    // for rows with no leading shape.
    EXPECT_EQ(findAllOf<SkeletonCircle>(skeleton).size(),
              c.leading == ReceptionistRowLeading::glyph ? static_cast<std::size_t>(c.count) : 0u);
    const auto lines = findAllOf<SkeletonTextLine>(skeleton);
    // The 1 is the title line each row has on top of its body lines, which is why a row with no
    // body lines still has one.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(c.count * (1 + c.lines)));
    const auto ghosts = findAllOf<LayoutGhost>(skeleton);
    ASSERT_EQ(ghosts.size(), static_cast<std::size_t>(c.count));
    EXPECT_TRUE(ghosts[0]->shapes().empty()) << "the trailing control's room is kept, nothing drawn";
    EXPECT_GT(ghosts[0]->get_allocated_width(), 0);
    if (c.lines == 1) {
      // The one body line of a row is the short one.
      const int rowWidth = lines[1]->get_allocated_width();
      // In the order found, lines[0] is the first row's title and lines[1] its body line. The
      // widget itself spans the full text width and only the bar painted in it is short, so the
      // widget's width can serve as the measure.
      EXPECT_NEAR(lines[1]->bar().width, 0.35 * rowWidth, 1.5);
    }
    // The name sits on the shimmer inside the skeleton, not on the outer widget. With the text
    // lines below it marked redundant, assistive technology meets one named node instead of a pile
    // of nameless bars.
    AtkObject* node = gtk_widget_get_accessible(GTK_WIDGET(skeleton.shimmer().gobj()));
    EXPECT_STREQ(atk_object_get_name(node), "Checking");
    for (SkeletonTextLine* line : lines) EXPECT_TRUE(hiddenFromAssistiveTechnology(*line));
  }
  PageTestWindow window(600, 900);
  auto& plain =
      window.show(Gtk::make_managed<ReceptionistEditorSkeleton>(ReceptionistEditorSkeletonOptions{}));
  const std::size_t withoutPreview = findAllOf<LayoutGhost>(plain).size();
  PageTestWindow second(600, 900);
  auto& previewed = second.show(Gtk::make_managed<ReceptionistEditorSkeleton>(
      ReceptionistEditorSkeletonOptions{.previewLabel = std::string("Start test call")}));
  EXPECT_EQ(findAllOf<LayoutGhost>(previewed).size(), withoutPreview + 1) << "the preview card's button";
  // Ten ghosts without the preview card, so the editor with a preview label has eleven.
  EXPECT_EQ(withoutPreview, 2u + 5u + 3u) << "two switches and eight fields";
}

TEST(SkeletonTextLine, BarsAndReservedLinesGrowWithTheText) {
  struct Line {
    theme::TextRole role;
    BarWidth width;
    std::optional<double> bar;
    double expectedHeight;  // at scale 1
  };
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    // Set before the window is made and declared ahead of it: the widgets are created under the
    // scale, and since locals are destroyed in reverse order, the scale is still held while the
    // window goes.
    std::optional<ScopedTextScale> larger;
    if (scale != 1) larger.emplace(scale);
    PageTestWindow window(400, 600);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    std::vector<std::pair<SkeletonTextLine*, Line>> lines;
    // A bar with no height of its own is three quarters of 14, so 10.5 at scale 1 and 21 at scale
    // 2. A given height of 14 becomes 28.
    for (const Line& l : {Line{theme::TextRole::titleSmall, BarWidth::of(0.55), 14, 14},
                          Line{theme::TextRole::bodyMedium, BarWidth::of(0.95), std::nullopt, 0.75 * 14},
                          Line{theme::TextRole::labelMedium, BarWidth::scaled(120), 12, 12}}) {
      auto* line = Gtk::make_managed<SkeletonTextLine>(l.role, l.width, l.bar);
      column->pack_start(*line, Gtk::PACK_SHRINK);
      lines.emplace_back(line, l);
    }
    window.show(column);
    for (auto& [line, l] : lines) {
      const SkeletonShape bar = line->bar();
      EXPECT_NEAR(bar.height, l.expectedHeight * scale, 0.01);
      EXPECT_EQ(bar.x, 0);
      // A fixed width grows with the text, from 120 to 240 at scale 2. A fraction is of the
      // column's 400 pixels and stays the same at both scales: 0.55 is 220.
      if (l.width.fixed) {
        EXPECT_NEAR(bar.width, 120 * scale, 0.01);
      } else {
        EXPECT_NEAR(bar.width, l.width.fraction * 400, 0.01);
      }
      // The reserved line is as tall as a line of that style takes.
      auto probe = line->create_pango_layout("Hg");
      int w = 0, h = 0;
      probe->get_pixel_size(w, h);
      EXPECT_EQ(line->get_allocated_height(), h);
    }
  }
}

TEST(DashboardSkeleton, RowsByTheHeightAtEightyPixelsAndSevenWhenUnbounded) {
  struct Case {
    std::optional<double> height;
    int rows;
  };
  // The height is divided by 80 and rounded up, then held between 1 and 24: 500 / 80 = 6.25 gives
  // 7, 81 gives 2, and 1921 would give 25 but stops at 24. Zero still gives one row, while no
  // height at all gives 7.
  for (const Case& c : {Case{500, 7}, Case{3000, 24}, Case{std::nullopt, 7}, Case{1, 1}, Case{80, 1},
                        Case{81, 2}, Case{1920, 24}, Case{1921, 24}, Case{0, 1}}) {
    EXPECT_EQ(dashboardSkeletonRowCount(c.height), c.rows) << (c.height ? *c.height : -1);
  }

  PageTestWindow bounded(600, 250);
  auto& inPage = bounded.show(Gtk::make_managed<DashboardSkeleton>());
  // The count follows from the height the page is given, so it is waited for and not read straight
  // after showing.
  ASSERT_TRUE(runMainLoopUntil([&] { return inPage.rowCount() == 4; })) << inPage.rowCount();  // 250 / 80
  EXPECT_EQ(findAllOf<SkeletonCircle>(inPage).size(), 4u);
  // Four rows of 80 come to 320 pixels, more than the page has; the last row must be cut off
  // rather than push the page taller.
  EXPECT_LE(inPage.get_allocated_height(), 250);  // clipped, never taller than the page

  PageTestWindow scrolling(600, 250);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  auto* inScroller = Gtk::make_managed<DashboardSkeleton>();
  scroller->add(*inScroller);
  scrolling.show(scroller);
  for (int i = 0; i < 5; ++i) drainMainLoop();
  // The scroller is as tall as the page above, which got 4 rows. Seven shows that the visible
  // height was not taken for the limit, since content in a scroller has no bound.
  EXPECT_EQ(inScroller->rowCount(), 7);
}

TEST(ScreenSkeletons, ActionsLayoutsAndGroupedRowsHaveTheirShapes) {
  struct Actions {
    ActionsSkeletonLayout layout;
    std::size_t lines;  // two per row, plus a header per group
  };
  // Each layout has five rows in two containers. Search has no headers, so 5 * 2 = 10 lines; the
  // other two add a header for each of their two groups and reach 12.
  for (const Actions& a :
       {Actions{ActionsSkeletonLayout::search, 10}, Actions{ActionsSkeletonLayout::timeline, 12},
        Actions{ActionsSkeletonLayout::sections, 12}}) {
    PageTestWindow window(600, 900);
    auto& skeleton = window.show(Gtk::make_managed<ActionsScreenSkeleton>(a.layout));
    EXPECT_EQ(findAllOf<SkeletonCircle>(skeleton).size(), 5u);
    EXPECT_EQ(findAllOf<SkeletonTextLine>(skeleton).size(), a.lines);
    EXPECT_EQ(findAllOf<SkeletonContainer>(skeleton).size(), 2u);
  }

  PageTestWindow window(600, 900);
  // Cards of 2 and 4 rows give 6 circles, 1 + 3 dividers and 2 titles plus 6 * 2 row lines.
  // Dividers are counted within a card, so none joins the two cards.
  auto& contacts = window.show(Gtk::make_managed<GroupedRowsSkeleton>(
      GroupedRowsOptions{.rowsPerCard = {2, 4}, .withTitles = true, .leadingSize = 40, .dividerIndent = 72}));
  const auto circles = findAllOf<SkeletonCircle>(contacts);
  ASSERT_EQ(circles.size(), 6u);
  EXPECT_EQ(circles[0]->get_allocated_width(), 40);
  EXPECT_EQ(findAllOf<SkeletonContainer>(contacts).size(), 2u);
  EXPECT_EQ(findAllOf<SkeletonTextLine>(contacts).size(), 2u + 12u);  // a title per card, two lines a row
  const auto dividers = findAllOf<Gtk::Separator>(contacts);
  EXPECT_EQ(dividers.size(), 1u + 3u);
  for (Gtk::Separator* divider : dividers) EXPECT_EQ(divider->get_margin_start(), 72);
}

TEST(LayoutGhost, HoldsTheRealViewsRoomButNeverLetsItBeDrawnClickedOrFocused) {
  PageTestWindow window(600, 400);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* real = Gtk::make_managed<Gtk::Button>("Download your data");
  // A fixed size request, larger than the text needs, keeps the numbers below independent of font
  // and theme.
  real->set_size_request(260, 52);
  int clicks = 0;
  real->signal_clicked().connect([&] { ++clicks; });
  auto* ghost = Gtk::make_managed<LayoutGhost>(
      *real, LayoutGhostOptions{.lineHeight = 14, .widthFactor = 0.5, .padding = Insets::symmetric(10, 4)});
  // Without this the column would stretch the ghost to its full width, and the 260 pixels of the
  // real button could not be checked.
  ghost->set_halign(Gtk::ALIGN_START);
  auto* after = Gtk::make_managed<Gtk::Entry>();
  column->pack_start(*ghost, Gtk::PACK_SHRINK);
  column->pack_start(*after, Gtk::PACK_SHRINK);
  window.show(column);

  EXPECT_EQ(ghost->get_allocated_width(), 260);
  EXPECT_EQ(ghost->get_allocated_height(), 52);
  const std::vector<SkeletonShape> shapes = ghost->shapes();
  ASSERT_EQ(shapes.size(), 1u);
  // The padding leaves 240 by 44 pixels. Half of 240 is a bar 120 wide, and the 14-pixel bar is
  // centred in the 44, so y = 4 + 15 = 19.
  EXPECT_EQ(shapes[0].x, 10);
  EXPECT_EQ(shapes[0].width, (260 - 20) * 0.5);
  EXPECT_EQ(shapes[0].height, 14);
  EXPECT_EQ(shapes[0].y, 4 + (52 - 8 - 14) / 2.0);
  EXPECT_TRUE(hiddenFromAssistiveTechnology(*ghost));
  EXPECT_TRUE(hiddenFromAssistiveTechnology(*real));

  // The exact middle of the ghost, where the real button lies, so a press let through would raise
  // the count.
  testing::clickAt(*ghost, 130, 26);
  drainMainLoop();
  EXPECT_EQ(clicks, 0);
  // Tab passes the ghost by.
  window.window().set_focus(*after);
  // GTK reports Shift+Tab as ISO_Left_Tab. The entry comes right after the ghost, so stepping back
  // from it would reach the real button if it could still take focus.
  testing::pressKey(window.window(), GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  EXPECT_FALSE(real->has_focus());

  // With no line height or padding given, the ghost is one block over its whole allocation and not
  // a bar the height of a text line.
  auto* block = Gtk::make_managed<LayoutGhost>(*Gtk::make_managed<Gtk::Label>("12 credits"),
                                               LayoutGhostOptions{.radius = 8});
  auto& shown = window.show(block);
  ASSERT_EQ(shown.shapes().size(), 1u);
  EXPECT_EQ(shown.shapes()[0].width, shown.get_allocated_width());
  EXPECT_EQ(shown.shapes()[0].height, shown.get_allocated_height());
}

}  // namespace
}  // namespace velmora::widgets
