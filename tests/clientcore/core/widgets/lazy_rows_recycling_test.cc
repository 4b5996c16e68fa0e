// Rows handed on between rows of one kind, in a real window: whatever scrolled, reloaded, changed or held the
// focus before, every row built shows its own item (its text, its accessible name, a widget of its kind), and
// the focused row keeps its item and the focus.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/paginated_list_view.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::PageTestWindow;

constexpr const char* kKindKey = "test-row-kind";

struct Item {
  std::string text;
  // Rows of kind 1 are taller buttons; kind 2 is never handed on.
  int kind = 0;
  bool operator==(const Item&) const = default;
};

std::string kindName(const Item& item) { return item.kind == 2 ? "" : "kind" + std::to_string(item.kind); }

// A list over `items_` whose rows are buttons that show an item's text as their label and accessible name.
class RecycledList {
 public:
  explicit RecycledList(std::vector<Item> items) : items_(std::move(items)), window_(600, 400) {
    view_ = Gtk::make_managed<PaginatedListView>(PaginatedListOptions{
        .itemBuilder = [this](std::size_t i) -> Gtk::Widget* { return build(i); }, .onLoadMore = [] {}});
    view_->rows().setRecycling([this](std::size_t i) { return kindName(items_[i]); },
                               [this](Gtk::Widget& row, std::size_t i) { return rebind(row, i); });
    window_.show(view_);
    view_->update(items_.size(), false, false);
    settle();
  }

  void settle() {
    window_.settle();
    testing::drainMainLoop();
    window_.settle();
  }
  void scrollTo(double value) {
    view_->scroller().get_vadjustment()->set_value(value);
    settle();
  }
  void scrollThrough() {
    auto adjustment = view_->scroller().get_vadjustment();
    for (int step = 0;
         step < 200 && adjustment->get_value() < adjustment->get_upper() - adjustment->get_page_size();
         ++step)
      scrollTo(adjustment->get_value() + adjustment->get_page_size() * 0.9);
  }

  // Every row built shows its own item, in a widget of its kind.
  void expectRowsShowTheirItems(const std::string& when) {
    for (const auto& [index, row] : view_->rows().builtRows()) {
      auto* button = dynamic_cast<Gtk::Button*>(row);
      ASSERT_NE(button, nullptr) << when;
      EXPECT_EQ(button->get_label(), items_[index].text) << when << ", row " << index;
      EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(button->gobj()))),
                   items_[index].text.c_str())
          << when << ", row " << index;
      EXPECT_EQ(*static_cast<int*>(row->get_data(kKindKey)), items_[index].kind) << when << ", row " << index;
    }
  }

  std::vector<Item>& items() { return items_; }
  PaginatedListView& view() { return *view_; }
  PageTestWindow& window() { return window_; }
  int rebindsRefused() const { return refused_; }

 private:
  Gtk::Widget* build(std::size_t i) {
    auto* row = Gtk::make_managed<Gtk::Button>(items_[i].text);
    row->set_size_request(-1, items_[i].kind == 1 ? 64 : 40);
    row->set_data(kKindKey, new int(items_[i].kind), [](void* data) { delete static_cast<int*>(data); });
    setAccessibleName(*row, items_[i].text);
    return row;
  }
  bool rebind(Gtk::Widget& row, std::size_t i) {
    if (*static_cast<int*>(row.get_data(kKindKey)) != items_[i].kind) {
      ++refused_;
      return false;
    }
    auto& button = dynamic_cast<Gtk::Button&>(row);
    button.set_label(items_[i].text);
    setAccessibleName(button, items_[i].text);
    return true;
  }

  std::vector<Item> items_;
  PageTestWindow window_;
  PaginatedListView* view_ = nullptr;
  int refused_ = 0;
};

std::vector<Item> itemsOf(int count, const std::function<int(int)>& kindOf,
                          const std::string& prefix = "Row ") {
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) items.push_back({prefix + std::to_string(i), kindOf(i)});
  return items;
}

struct RecyclingCase {
  const char* name;
  std::function<int(int)> kindOf;
  std::function<void(RecycledList&)> act;
};

class LazyRowsRecycling : public ::testing::TestWithParam<RecyclingCase> {};

TEST_P(LazyRowsRecycling, EveryRowBuiltShowsItsOwnItem) {
  const RecyclingCase& c = GetParam();
  RecycledList list(itemsOf(400, c.kindOf));
  list.expectRowsShowTheirItems("first shown");
  c.act(list);
  list.expectRowsShowTheirItems(c.name);
  EXPECT_GT(list.view().rows().rowsRebound(), 0u) << "rows were handed on";
  EXPECT_EQ(list.rebindsRefused(), 0) << "a row is only handed to a row of its kind";
  EXPECT_LT(list.view().rows().rowsMade(), 100u) << "most rows shown were handed on, not built";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LazyRowsRecycling,
    ::testing::Values(RecyclingCase{"scrolled to the end and back", [](int) { return 0; },
                                    [](RecycledList& list) {
                                      list.scrollThrough();
                                      list.expectRowsShowTheirItems("at the end");
                                      list.scrollTo(0);
                                    }},
                      RecyclingCase{"rows of two kinds, and one never handed on",
                                    [](int i) { return i % 7 == 3 ? 2 : i % 3 == 0; },
                                    [](RecycledList& list) { list.scrollThrough(); }},
                      RecyclingCase{"every row replaced by a reload, then scrolled", [](int) { return 0; },
                                    [](RecycledList& list) {
                                      list.scrollTo(1200);
                                      for (std::size_t i = 0; i < list.items().size(); ++i)
                                        list.items()[i].text = "Renamed " + std::to_string(i);
                                      list.view().rows().reload();
                                      list.settle();
                                      list.expectRowsShowTheirItems("after the reload");
                                      list.scrollThrough();
                                    }},
                      RecyclingCase{"rows changed and removed in view", [](int i) { return i % 2; },
                                    [](RecycledList& list) {
                                      list.scrollTo(800);
                                      std::vector<Item> next = list.items();
                                      for (std::size_t i = 20; i < 30; ++i)
                                        next[i].text = "Edited " + std::to_string(i);
                                      next.erase(next.begin() + 10, next.begin() + 15);
                                      const RowChanges changes = rowChanges(
                                          list.items(), next, [](const Item& item) { return item.text; });
                                      list.items() = std::move(next);
                                      list.view().rows().apply(changes);
                                      list.settle();
                                      list.scrollTo(0);
                                    }}),
    [](const ::testing::TestParamInfo<RecyclingCase>& info) { return "Case" + std::to_string(info.index); });

// The rows waiting to be handed on still carry the item they showed last; they are the list's own, so neither
// its children nor its accessibility tree (what a screen reader or a search by name walks) show them.
TEST(LazyRowsRecyclingSpares, RowsWaitingToBeHandedOnAreNeitherChildrenNorAccessible) {
  RecycledList list(itemsOf(400, [](int) { return 0; }));
  list.scrollTo(1600);
  // A reload to fewer items than were built leaves rows waiting.
  list.items().resize(3);
  list.view().update(list.items().size(), false, false);
  list.view().rows().reload();
  list.settle();
  LazyRows& rows = list.view().rows();
  ASSERT_GT(rows.spareRows(), 0u) << "rows wait to be handed on";
  std::vector<std::string> shown;
  for (Gtk::Widget* child : rows.get_children())
    if (auto* button = dynamic_cast<Gtk::Button*>(child)) shown.push_back(button->get_label());
  EXPECT_EQ(shown.size(), rows.builtRows().size());
  AtkObject* accessible = gtk_widget_get_accessible(static_cast<Gtk::Widget&>(rows).gobj());
  std::vector<std::string> announced;
  for (int i = 0; i < atk_object_get_n_accessible_children(accessible); ++i) {
    AtkObject* child = atk_object_ref_accessible_child(accessible, i);
    if (atk_object_get_role(child) == ATK_ROLE_PUSH_BUTTON)
      announced.emplace_back(atk_object_get_name(child));
    g_object_unref(child);
  }
  std::sort(shown.begin(), shown.end());
  std::sort(announced.begin(), announced.end());
  EXPECT_EQ(announced, shown);
  for (const auto& [index, row] : rows.builtRows()) {
    SCOPED_TRACE(index);
    EXPECT_NE(std::find(shown.begin(), shown.end(), list.items()[index].text), shown.end());
  }
}

// Rows that left hovered or pressed (the pointer on them, a press under way) are handed on without either
// state: the next item's row is drawn neither hovered nor pressed.
TEST(LazyRowsRecyclingPointer, RowsHandedOnShowNeitherHoverNorPress) {
  RecycledList list(itemsOf(400, [](int) { return 0; }));
  const auto kPointerStates = Gtk::STATE_FLAG_PRELIGHT | Gtk::STATE_FLAG_ACTIVE;
  for (const auto& [index, row] : list.view().rows().builtRows()) row->set_state_flags(kPointerStates, false);
  list.scrollThrough();
  ASSERT_GT(list.view().rows().rowsRebound(), 0u);
  for (const auto& [index, row] : list.view().rows().builtRows())
    EXPECT_EQ(row->get_state_flags() & kPointerStates, Gtk::StateFlags(0)) << "row " << index;
  list.expectRowsShowTheirItems("after hovered rows were handed on");
}

// The focused row stays built and focused with its own item while it is scrolled far out of view, is never
// handed to another row, and the keyboard goes on from it.
TEST(LazyRowsRecyclingFocus, TheFocusedRowKeepsItsItemWhileOthersAreHandedOn) {
  RecycledList list(itemsOf(400, [](int) { return 0; }));
  auto* second = dynamic_cast<Gtk::Button*>(list.view().rows().rowWidget(2));
  ASSERT_NE(second, nullptr);
  list.window().activate();
  second->grab_focus();
  list.scrollThrough();
  EXPECT_GT(list.view().rows().rowsRebound(), 0u);
  EXPECT_EQ(list.view().rows().rowWidget(2), second);
  EXPECT_EQ(second->get_label(), "Row 2");
  EXPECT_EQ(list.window().window().get_focus(), second);
  list.expectRowsShowTheirItems("scrolled away from the focus");
  testing::pressKey(list.window().window(), GDK_KEY_Down);
  list.settle();
  auto* focused = dynamic_cast<Gtk::Button*>(list.window().window().get_focus());
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->get_label(), "Row 3");
  EXPECT_EQ(list.view().rows().rowWidget(3), focused);
  list.expectRowsShowTheirItems("after the keyboard moved on");
}

}  // namespace
}  // namespace velmora::widgets
