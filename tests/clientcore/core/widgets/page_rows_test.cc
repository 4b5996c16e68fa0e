// PageRows in a real window, as one section of a longer scrolling page: the rows in and near view are built
// and laid out one under the other at their measured heights, rows far away are destroyed, the focused row
// stays, Tab and the arrows reach rows not built yet, widths measure the rows again, and the owner's changes
// keep the rows they do not touch and are laid out even when GTK drops the allocation they queued.

#include "clientcore/core/widgets/page_rows.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <string>
#include <vector>

#include "tests/support/gtk_input.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using widgets::PageRows;

constexpr int kSpacing = 6;

// A row of one of three heights, focusable, named after its index.
Gtk::Widget* fixedRow(std::size_t index) {
  auto* button = Gtk::make_managed<Gtk::Button>("row " + std::to_string(index));
  button->set_size_request(-1, index % 3 == 0 ? 80 : 40 + static_cast<int>(index % 3) * 5);
  button->set_name("row-" + std::to_string(index));
  return button;
}

// A window 400 by 600 whose scrolling column holds a 300 px section above the rows and one below them.
class PageRowsTest : public ::testing::Test {
 protected:
  explicit PageRowsTest(PageRows::RowBuilder builder = fixedRow)
      : rows_(std::move(builder), kSpacing), column_(Gtk::ORIENTATION_VERTICAL, 0) {
    above_.set_size_request(-1, 300);
    below_.set_size_request(-1, 100);
    column_.pack_start(above_, Gtk::PACK_SHRINK);
    column_.pack_start(rows_, Gtk::PACK_SHRINK);
    column_.pack_start(below_, Gtk::PACK_SHRINK);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.add(column_);
    frame_.window().add(scroller_);
    frame_.window().set_default_size(400, 600);
    frame_.window().show_all();
    runMainLoopUntil([&] { return frame_.window().get_mapped(); });
    frame_.settle();
  }
  ~PageRowsTest() override { frame_.window().remove(); }

  void scrollTo(double value) {
    scroller_.get_vadjustment()->set_value(value);
    frame_.settle();
  }
  // Where the rows begin in the scrolled column.
  double rowsTop() const { return rows_.get_allocation().get_y() - column_.get_allocation().get_y(); }
  // The part of the rows in view, in their own coordinates.
  std::pair<double, double> inView() {
    const auto adjustment = scroller_.get_vadjustment();
    const double top = adjustment->get_value() - rowsTop();
    return {top, top + adjustment->get_page_size()};
  }
  std::size_t focusedIndex() {
    Gtk::Widget* focus = frame_.window().get_focus();
    for (const auto& [index, row] : rows_.builtRows())
      if (row == focus) return index;
    return static_cast<std::size_t>(-1);
  }

  ThemedWindow frame_;
  PageRows rows_;
  Gtk::Box column_;
  Gtk::Box above_;
  Gtk::Box below_;
  Gtk::ScrolledWindow scroller_;
};

TEST_F(PageRowsTest, BuildsTheRowsInViewAndDestroysTheFarOnes) {
  rows_.setCount(1000);
  frame_.settle();
  const std::size_t firstBuild = rows_.rowsMade();
  EXPECT_GT(firstBuild, 0u);
  EXPECT_LT(firstBuild, 40u) << "only the rows near the view";

  // Positions in the page, from the top to the end and back to the middle.
  for (double into : {0.0, 5'000.0, 20'000.0, 1e9, 12'000.0}) {
    const double upper = scroller_.get_vadjustment()->get_upper();
    scrollTo(std::min(into, upper));
    const auto [top, bottom] = inView();
    for (std::size_t i = 0; i < rows_.count(); ++i) {
      const double rowTop = rows_.rowTop(i);
      const bool shown = rowTop < bottom && rowTop + rows_.rowHeight(i) > top;
      if (shown) {
        EXPECT_NE(rows_.rowWidget(i), nullptr) << "row " << i << " in view at " << into;
      }
    }
    EXPECT_LT(rows_.builtRows().size(), 40u) << into;
    for (const auto& [index, row] : rows_.builtRows()) {
      EXPECT_LT(rows_.rowTop(index), bottom + 2 * (bottom - top) + 1) << index;
      EXPECT_GT(rows_.rowTop(index) + rows_.rowHeight(index), top - 2 * (bottom - top) - 1) << index;
    }
  }
  EXPECT_EQ(rows_.rowWidget(0), nullptr) << "the first rows went once far from view";
}

// A page of many short sections (a list of runs under their headers) scrolls past most of them: a section
// the view has left far behind, above or below, builds nothing while the page scrolls on.
TEST_F(PageRowsTest, ASectionFarFromTheViewBuildsNothingWhileThePageScrolls) {
  rows_.setCount(5);
  above_.set_size_request(-1, 10'000);
  below_.set_size_request(-1, 10'000);
  frame_.settle();
  struct Case {
    const char* where;
    double from;
  };
  for (const Case& c : {Case{"the section far below the view", 0}, Case{"far above it", 15'000}}) {
    scrollTo(c.from);
    const std::size_t made = rows_.rowsMade();
    for (int step = 1; step <= 5; ++step) {
      scrollTo(c.from + step * 300);
      EXPECT_EQ(rows_.rowsMade(), made) << c.where << ", step " << step;
      EXPECT_TRUE(rows_.builtRows().empty()) << c.where << ", step " << step;
    }
  }
}

TEST_F(PageRowsTest, LaysRowsOutOneUnderTheOtherAndAsksForTheirSummedHeight) {
  rows_.setCount(12);
  frame_.settle();
  scrollTo(1e9);
  double expected = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    Gtk::Widget* row = rows_.rowWidget(i);
    ASSERT_NE(row, nullptr) << i;
    const Gtk::Allocation a = row->get_allocation();
    EXPECT_EQ(a.get_y() - rows_.get_allocation().get_y(), expected) << i;
    EXPECT_EQ(a.get_height(), i % 3 == 0 ? 80 : 40 + static_cast<int>(i % 3) * 5) << i;
    EXPECT_EQ(a.get_x(), rows_.get_allocation().get_x()) << i;
    EXPECT_EQ(a.get_width(), rows_.get_allocation().get_width()) << i;
    expected += a.get_height() + kSpacing;
  }
  EXPECT_EQ(rows_.get_allocated_height(), expected - kSpacing);
  // The section below follows the last row.
  EXPECT_EQ(below_.get_allocation().get_y(), rows_.get_allocation().get_y() + rows_.get_allocated_height());

  rows_.setCount(0);
  frame_.settle();
  EXPECT_EQ(rows_.get_allocated_height(), 1) << "GTK gives an empty widget one pixel";
  EXPECT_TRUE(rows_.builtRows().empty());
}

TEST_F(PageRowsTest, RightToLeftRowsFillTheWidthWithTheirStartOnTheRight) {
  frame_.window().set_direction(Gtk::TEXT_DIR_RTL);
  rows_.set_direction(Gtk::TEXT_DIR_RTL);
  auto* holder = new PageRows(
      [](std::size_t) {
        auto* box = Gtk::make_managed<Gtk::Box>();
        box->set_direction(Gtk::TEXT_DIR_RTL);
        auto* label = Gtk::make_managed<Gtk::Label>("start");
        label->set_direction(Gtk::TEXT_DIR_RTL);
        label->set_halign(Gtk::ALIGN_START);
        box->pack_start(*label, Gtk::PACK_SHRINK);
        box->show_all();
        return box;
      },
      kSpacing);
  column_.pack_start(*Gtk::manage(holder), Gtk::PACK_SHRINK);
  column_.reorder_child(*holder, 0);
  holder->set_direction(Gtk::TEXT_DIR_RTL);
  holder->setCount(3);
  holder->show();
  frame_.settle();
  ASSERT_EQ(holder->builtRows().size(), 3u);
  for (const auto& [index, row] : holder->builtRows()) {
    const Gtk::Allocation a = row->get_allocation();
    EXPECT_EQ(a.get_x(), holder->get_allocation().get_x()) << index;
    EXPECT_EQ(a.get_width(), holder->get_allocated_width()) << index;
    Gtk::Widget* label = static_cast<Gtk::Box*>(row)->get_children().front();
    const Gtk::Allocation l = label->get_allocation();
    EXPECT_EQ(l.get_x() + l.get_width(), a.get_x() + a.get_width()) << "the start is on the right";
  }
}

TEST_F(PageRowsTest, KeepsTheFocusedRowWhileTheViewMovesAway) {
  rows_.setCount(1000);
  frame_.settle();
  Gtk::Widget* third = rows_.rowWidget(3);
  ASSERT_NE(third, nullptr);
  third->grab_focus();
  frame_.settle();
  scrollTo(30'000);
  EXPECT_EQ(rows_.rowWidget(3), third);
  EXPECT_EQ(frame_.window().get_focus(), third);
  EXPECT_EQ(rows_.rowWidget(4), nullptr) << "its neighbours went";
}

TEST_F(PageRowsTest, TabAndTheArrowsReachRowsNotBuiltYet) {
  rows_.setCount(200);
  frame_.settle();
  rows_.rowWidget(0)->grab_focus();
  frame_.settle();
  struct Step {
    guint key;
    int times;
    std::size_t focused;
  };
  // Far past the rows built at first, then back; every move brings its row into view.
  for (const Step step : {Step{GDK_KEY_Tab, 45, 45}, Step{GDK_KEY_Down, 5, 50}, Step{GDK_KEY_Up, 10, 40},
                          Step{GDK_KEY_ISO_Left_Tab, 2, 38}}) {
    for (int i = 0; i < step.times; ++i)
      frame_.key(step.key,
                 step.key == GDK_KEY_ISO_Left_Tab ? GDK_SHIFT_MASK : static_cast<GdkModifierType>(0));
    ASSERT_EQ(focusedIndex(), step.focused) << step.key;
    const auto [top, bottom] = inView();
    EXPECT_GE(rows_.rowTop(step.focused), top - 1) << step.focused;
    EXPECT_LE(rows_.rowTop(step.focused) + rows_.rowHeight(step.focused), bottom + 1) << step.focused;
  }
}

TEST_F(PageRowsTest, ScrollToRowBringsAFarRowIntoView) {
  rows_.setCount(1000);
  frame_.settle();
  for (std::size_t index : {600u, 20u, 999u}) {
    Gtk::Widget* row = rows_.scrollToRow(index);
    ASSERT_NE(row, nullptr);
    frame_.settle();
    EXPECT_EQ(rows_.rowWidget(index), row) << index;
    const auto [top, bottom] = inView();
    EXPECT_GE(rows_.rowTop(index), top - 1) << index;
    EXPECT_LE(rows_.rowTop(index) + rows_.rowHeight(index), bottom + 1) << index;
  }
}

TEST_F(PageRowsTest, ChangesKeepTheRowsTheyDoNotTouch) {
  rows_.setCount(5);
  frame_.settle();
  std::vector<Gtk::Widget*> before;
  for (std::size_t i = 0; i < 5; ++i) before.push_back(rows_.rowWidget(i));
  // Appended: the rows built stay.
  rows_.setCount(6);
  frame_.settle();
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(rows_.rowWidget(i), before[i]) << i;
  ASSERT_NE(rows_.rowWidget(5), nullptr);
  before.push_back(rows_.rowWidget(5));
  // One changed: only it is built anew (kept alive, so that no new row can take its address).
  g_object_ref(before[2]->gobj());
  rows_.rowChanged(2);
  frame_.settle();
  EXPECT_NE(rows_.rowWidget(2), before[2]);
  EXPECT_EQ(rows_.rowWidget(1), before[1]);
  EXPECT_EQ(rows_.rowWidget(3), before[3]);
  g_object_unref(before[2]->gobj());
  before[2] = rows_.rowWidget(2);
  // A row put in before the second and the last dropped: the others move down with their widgets.
  rows_.remap({0, std::nullopt, 1, 2, 3, 4});
  frame_.settle();
  EXPECT_EQ(rows_.rowWidget(0), before[0]);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(rows_.rowWidget(i + 1), before[i]) << i;
  EXPECT_NE(rows_.rowWidget(1), nullptr);
  for (std::size_t i = 1; i < 6; ++i)
    EXPECT_GT(rows_.rowWidget(i)->get_allocation().get_y(), rows_.rowWidget(i - 1)->get_allocation().get_y());
}

// A change made as the rows' own allocation ends queues an allocation that GTK drops (its flags are cleared
// behind it): the rows lay the change out by themselves all the same, without waiting for a scroll.
TEST_F(PageRowsTest, AChangeWhoseAllocationGTKDropsIsLaidOutAllTheSame) {
  rows_.setCount(20);
  frame_.settle();
  Gtk::Widget* before = rows_.rowWidget(1);
  ASSERT_NE(before, nullptr);
  // Kept alive, so that no new row can take its address.
  g_object_ref(before->gobj());
  bool changed = false;
  sigc::connection change = rows_.signal_size_allocate().connect(
      [&](Gtk::Allocation&) {
        if (changed) return;
        changed = true;
        rows_.rowChanged(1);
      },
      true);
  // An allocation of the rows alone: nothing else moves, nor the page's extent.
  rows_.queue_allocate();
  frame_.settle();
  change.disconnect();
  ASSERT_TRUE(changed);
  EXPECT_NE(rows_.rowWidget(1), nullptr) << "the changed row in view is built again";
  EXPECT_NE(rows_.rowWidget(1), before);
  g_object_unref(before->gobj());
}

// Rows of wrapping text: their heights follow the width.
class PageRowsTextTest : public PageRowsTest {
 protected:
  PageRowsTextTest()
      : PageRowsTest([](std::size_t index) {
          auto* label = Gtk::make_managed<Gtk::Label>(std::string(40 + index % 5 * 30, 'w') +
                                                      " words that wrap over lines as the width shrinks");
          label->set_line_wrap(true);
          label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
          label->set_xalign(0);
          return label;
        }) {}
};

TEST_F(PageRowsTextTest, AnotherWidthMeasuresTheRowsAgain) {
  rows_.setCount(8);
  frame_.settle();
  std::vector<double> wide;
  for (std::size_t i = 0; i < 8; ++i) {
    ASSERT_NE(rows_.rowWidget(i), nullptr) << i;
    wide.push_back(rows_.rowHeight(i));
  }
  frame_.resize(200, 600);
  ASSERT_GE(rows_.builtRows().size(), 2u);
  for (const auto& [index, row] : rows_.builtRows()) {
    EXPECT_GT(rows_.rowHeight(index), wide[index]) << index;
    int minimum = 0;
    int natural = 0;
    row->get_preferred_height_for_width(rows_.get_allocated_width(), minimum, natural);
    EXPECT_EQ(row->get_allocated_height(), natural) << index;
  }
}

}  // namespace
}  // namespace velmora::testing
