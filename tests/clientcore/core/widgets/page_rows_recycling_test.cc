// PageRows handing rows on between rows of one kind, in a real scrolling page: whatever scrolled, changed or
// was reloaded before, every row built shows its own item (its text, its accessible name, its action), rows
// of another kind or of no kind are never handed on, and the rows waiting are out of the children.

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/page_rows.h"
#include "tests/support/gtk_input.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using widgets::PageRows;

constexpr const char* kKindKey = "test-row-kind";

// Rows of kind 1 are taller; kind 2 is never handed on.
int kindOf(std::size_t index) { return index % 7 == 0 ? 2 : static_cast<int>(index % 2); }
std::string kindName(std::size_t index) {
  return kindOf(index) == 2 ? "" : "kind" + std::to_string(kindOf(index));
}

class PageRowsRecyclingTest : public ::testing::Test {
 protected:
  PageRowsRecyclingTest()
      : rows_([this](std::size_t i) -> Gtk::Widget* { return build(i); }),
        column_(Gtk::ORIENTATION_VERTICAL) {
    for (std::size_t i = 0; i < 300; ++i) texts_.push_back("item " + std::to_string(i));
    rows_.setRecycling(kindName, [this](Gtk::Widget& row, std::size_t i) { return rebind(row, i); });
    above_.set_size_request(-1, 200);
    column_.pack_start(above_, Gtk::PACK_SHRINK);
    column_.pack_start(rows_, Gtk::PACK_SHRINK);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.add(column_);
    frame_.window().add(scroller_);
    frame_.window().set_default_size(400, 600);
    frame_.window().show_all();
    runMainLoopUntil([&] { return frame_.window().get_mapped(); });
    rows_.setCount(texts_.size());
    frame_.settle();
  }
  ~PageRowsRecyclingTest() override { frame_.window().remove(); }

  Gtk::Widget* build(std::size_t i) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_size_request(-1, kindOf(i) == 1 ? 70 : 44);
    button->set_data(kKindKey, GINT_TO_POINTER(kindOf(i) + 1));
    show(*button, i);
    return button;
  }
  bool rebind(Gtk::Widget& row, std::size_t i) {
    EXPECT_EQ(GPOINTER_TO_INT(row.get_data(kKindKey)), kindOf(i) + 1) << "a row of another kind handed on";
    show(static_cast<Gtk::Button&>(row), i);
    return true;
  }
  void show(Gtk::Button& button, std::size_t i) {
    button.set_label(texts_[i]);
    widgets::setAccessibleName(button, texts_[i]);
    tapped_connection_[&button].disconnect();
    tapped_connection_[&button] =
        button.signal_clicked().connect([this, i] { tapped_.push_back(texts_[i]); });
  }

  void scrollThrough(bool down) {
    auto adjustment = scroller_.get_vadjustment();
    for (int step = 0; step < 400; ++step) {
      const double end = down ? adjustment->get_upper() - adjustment->get_page_size() : 0;
      if (down ? adjustment->get_value() >= end : adjustment->get_value() <= 0) break;
      const double next = adjustment->get_value() + (down ? 1 : -1) * adjustment->get_page_size();
      adjustment->set_value(down ? std::min(next, end) : std::max(next, 0.0));
      frame_.settle();
      expectOwnItems();
    }
  }
  void expectOwnItems() {
    for (const auto& [index, row] : rows_.builtRows()) {
      auto* button = static_cast<Gtk::Button*>(row);
      EXPECT_EQ(button->get_label(), texts_[index]);
      EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(button->gobj()))),
                   texts_[index].c_str());
      EXPECT_EQ(GPOINTER_TO_INT(button->get_data(kKindKey)), kindOf(index) + 1);
    }
  }

  ThemedWindow frame_;
  std::vector<std::string> texts_;
  std::vector<std::string> tapped_;
  std::map<Gtk::Button*, sigc::connection> tapped_connection_;
  PageRows rows_;
  Gtk::Box column_;
  Gtk::Box above_;
  Gtk::ScrolledWindow scroller_;
};

TEST_F(PageRowsRecyclingTest, RowsScrolledAwayShowTheirOwnItemWhenHandedOn) {
  scrollThrough(true);
  scrollThrough(false);
  EXPECT_GT(rows_.rowsRebound(), 0u);
  // Far fewer rows made than shown: the rest were handed on.
  EXPECT_LT(rows_.rowsMade(), texts_.size());
  // A handed-on row's action acts on the item it shows now.
  scrollThrough(true);
  const auto& [index, row] = *rows_.builtRows().rbegin();
  static_cast<Gtk::Button*>(row)->clicked();
  ASSERT_EQ(tapped_.size(), 1u);
  EXPECT_EQ(tapped_.front(), texts_[index]);
}

TEST_F(PageRowsRecyclingTest, ChangedAndReloadedRowsShowTheirNewItems) {
  texts_[1] = "changed";
  rows_.rowChanged(1);
  frame_.settle();
  expectOwnItems();
  for (std::string& text : texts_) text += " again";
  rows_.reload();
  frame_.settle();
  expectOwnItems();
  EXPECT_GT(rows_.rowsRebound(), 0u);
}

TEST_F(PageRowsRecyclingTest, RowsWaitingAreNotAmongTheChildren) {
  scrollThrough(true);
  ASSERT_GT(rows_.spareRows(), 0u);
  EXPECT_EQ(rows_.get_children().size(), rows_.builtRows().size());
}

}  // namespace
}  // namespace velmora::testing
