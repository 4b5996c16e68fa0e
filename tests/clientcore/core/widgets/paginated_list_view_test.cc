// Paginated lists in real windows, fed by a real engine::PagedList whose pages the test hands out: the fill
// check that pulls pages until the window is full (once per row count), requests on scrolling near the far
// end (the top when reversed), never a request at the end, the footer and the room it keeps, the views that
// replace an empty list, rows that exist only near the view (and keyboard focus moving through rows not built
// yet), a refresh from F5, and a new first page that rebuilds the rows.
#include "clientcore/core/widgets/paginated_list_view.h"

#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/state/paged_list.h"
#include "tests/clientcore/core/widgets/page_test_window.h"
#include "tests/engine/state/gate.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using engine::Page;
using engine::PagedList;
using engine::PagedListState;
using testing::drainMainLoop;
using testing::PageTestWindow;
using testing::runMainLoopUntil;
using FeedPage = Page<int, int>;

constexpr int kRowHeight = 40;

Gtk::Widget* rowFor(std::size_t index) {
  auto* row = Gtk::make_managed<Gtk::Button>("Row " + std::to_string(index));
  row->set_size_request(-1, kRowHeight);
  return row;
}

FeedPage pageOf(int first, int count, std::optional<int> next) {
  FeedPage page;
  for (int i = 0; i < count; ++i) page.items.push_back(first + i);
  page.next = next;
  return page;
}

// A feed screen in a window: a paged list whose loads wait on gates, shown by a PaginatedListView.
class Feed {
 public:
  explicit Feed(int height, PaginatedListOptions options = {}, int width = 600) : window_(width, height) {
    options.itemBuilder = rowFor;
    options.onLoadMore = [this] {
      ++loadMoreCalls_;
      pages_.loadMore();
    };
    view_ = Gtk::make_managed<PaginatedListView>(std::move(options));
    window_.show(view_);
  }

  // Opens the newest load with `page` and lets the list lay out and run its frame callbacks.
  void answer(FeedPage page) {
    gates_.open(gates_.count() - 1, std::move(page));
    settle();
  }
  // Lays the list out and waits for the frame its fill check waits for, if one is pending.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      window_.settle();
      runMainLoopUntil([this] { return !view_->requests().fillCheckScheduled(); });
      drainMainLoop();
    }
  }
  void scrollTo(double value) {
    view_->scroller().get_vadjustment()->set_value(value);
    settle();
  }
  double maxValue() {
    auto adjustment = view_->scroller().get_vadjustment();
    return adjustment->get_upper() - adjustment->get_page_size();
  }

  PagedList<int, int>& pages() { return pages_; }
  PaginatedListView& view() { return *view_; }
  PageTestWindow& window() { return window_; }
  int loadMoreCalls() const { return loadMoreCalls_; }
  std::size_t loads() const { return gates_.count(); }

 private:
  PageTestWindow window_;
  engine::testing::Gates<FeedPage> gates_;
  PaginatedListView* view_ = nullptr;
  int loadMoreCalls_ = 0;
  PagedList<int, int> pages_{"feed", [this](std::optional<int>) { return gates_.wait(); },
                             [this](const PagedListState<int>& state) { view_->show(state); }};
};

TEST(PaginatedListView, PagesThatDoNotFillTheWindowPullTheNextOneOncePerRowCount) {
  Feed feed(800);
  feed.pages().refresh();
  feed.settle();
  EXPECT_EQ(feed.loadMoreCalls(), 0);  // nothing to go on before the first page
  feed.answer(pageOf(0, 5, 1));        // 200 px of rows in an 800-px window
  EXPECT_EQ(feed.loadMoreCalls(), 1);
  EXPECT_EQ(feed.loads(), 2u);
  EXPECT_TRUE(feed.view().footerPresent());
  EXPECT_GT(feed.view().footerSpinner().get_opacity(), 0.5);  // the next page is on its way

  feed.answer(pageOf(5, 5, 2));  // 400 px: still short of the window
  EXPECT_EQ(feed.loadMoreCalls(), 2);
  EXPECT_EQ(feed.loads(), 3u);

  feed.answer(pageOf(10, 30, 3));  // 1600 px: the window is full
  for (int i = 0; i < 10; ++i) feed.settle();
  EXPECT_EQ(feed.loadMoreCalls(), 2);
  EXPECT_EQ(feed.view().footerSpinner().get_opacity(), 0);
  EXPECT_EQ(feed.view().rows().count(), 40u);
}

TEST(PaginatedListView, ScrollingWithinTheThresholdOfTheEndAsksForTheNextPage) {
  struct Case {
    double fromEnd;
    bool asks;
  };
  for (const Case& c : {Case{250, false}, Case{201, false}, Case{199, true}, Case{0, true}}) {
    SCOPED_TRACE(std::to_string(c.fromEnd) + " px from the end");
    Feed feed(400);
    feed.pages().refresh();
    feed.answer(pageOf(0, 60, 1));
    ASSERT_EQ(feed.loadMoreCalls(), 0);
    feed.scrollTo(feed.maxValue() - c.fromEnd);
    ASSERT_EQ(feed.maxValue() - feed.view().scroller().get_vadjustment()->get_value(), c.fromEnd);
    EXPECT_EQ(feed.loadMoreCalls() > 0, c.asks);
  }
}

TEST(PaginatedListView, AtTheEndNothingIsAskedAndTheFooterKeepsItsRoomUntilTheCountChanges) {
  Feed feed(400);
  feed.pages().refresh();
  feed.answer(pageOf(0, 3, std::nullopt));  // the only page
  for (int i = 0; i < 5; ++i) feed.settle();
  feed.scrollTo(feed.maxValue());
  EXPECT_EQ(feed.loadMoreCalls(), 0);
  EXPECT_FALSE(feed.view().footerPresent());

  // The owner finds out only with its last page that there is nothing more.
  PageTestWindow window(600, 400);
  int calls = 0;
  auto& view = window.show(Gtk::make_managed<PaginatedListView>(
      PaginatedListOptions{.itemBuilder = rowFor, .onLoadMore = [&] { ++calls; }}));
  view.update(30, true, false);
  EXPECT_TRUE(view.footerPresent());
  view.update(30, true, true);
  view.update(30, false, false);  // the last page was empty
  window.settle();
  EXPECT_TRUE(view.footerPresent());
  EXPECT_EQ(view.footerSpinner().get_opacity(), 0);
  view.update(31, false, false);
  window.settle();
  EXPECT_FALSE(view.footerPresent());
  view.update(0, true, false);
  EXPECT_FALSE(view.footerPresent());  // no footer without rows
}

TEST(PaginatedListView, AnEmptyListShowsTheReplacementItsStateCallsFor) {
  enum class Shown { nothing, loading, error, empty };
  struct Case {
    std::string name;
    bool loading;
    bool error;
    bool hasMore;
    bool builders;
    Shown shown;
  };
  const Case cases[] = {
      {"loading", true, false, true, true, Shown::loading},
      {"loading without a loading view", true, false, true, false, Shown::nothing},
      {"failed", false, true, true, true, Shown::error},
      {"failed while loading again", true, true, true, true, Shown::loading},
      {"empty at the end", false, false, false, true, Shown::empty},
      {"empty with more to come", false, false, true, true, Shown::nothing},
      {"empty without an empty view", false, false, false, false, Shown::nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageTestWindow window(600, 500);
    PaginatedListOptions options{.itemBuilder = rowFor, .onLoadMore = [] {}};
    if (c.builders) {
      options.loadingBuilder = [] { return Gtk::make_managed<Gtk::Label>("loading view"); };
      options.errorBuilder = [](std::exception_ptr) { return Gtk::make_managed<Gtk::Label>("error view"); };
      options.emptyBuilder = [] { return Gtk::make_managed<Gtk::Label>("empty view"); };
    }
    auto& view = window.show(Gtk::make_managed<PaginatedListView>(std::move(options)));
    view.update(0, c.hasMore, c.loading,
                c.error ? std::make_exception_ptr(std::runtime_error("x")) : nullptr);
    window.settle();
    auto* label = dynamic_cast<Gtk::Label*>(view.rows().replacement());
    const std::string shown = label ? label->get_text() : "";
    const char* expected[] = {"", "loading view", "error view", "empty view"};
    EXPECT_EQ(shown, expected[static_cast<int>(c.shown)]);
    if (label) {
      // The replacement fills the visible height of the scrolling list.
      EXPECT_EQ(label->get_allocated_height(), view.scroller().get_allocated_height());
    }
  }

  // An error with rows already listed leaves the rows in place.
  PageTestWindow window(600, 500);
  auto& view = window.show(Gtk::make_managed<PaginatedListView>(PaginatedListOptions{
      .itemBuilder = rowFor,
      .onLoadMore = [] {},
      .errorBuilder = [](std::exception_ptr) { return Gtk::make_managed<Gtk::Label>("error view"); }}));
  view.update(5, true, false, std::make_exception_ptr(std::runtime_error("next page")));
  window.settle();
  EXPECT_EQ(view.rows().replacement(), nullptr);
  EXPECT_EQ(view.rows().builtRows().size(), 5u);
}

TEST(PaginatedListView, AReversedListStartsAtTheBottomAndAsksForOlderRowsNearTheTop) {
  PaginatedListOptions options;
  options.reverse = true;
  Feed feed(400, std::move(options));
  feed.pages().refresh();
  feed.answer(pageOf(0, 40, 1));
  EXPECT_EQ(feed.loadMoreCalls(), 0);
  auto adjustment = feed.view().scroller().get_vadjustment();
  EXPECT_EQ(adjustment->get_value(), feed.maxValue());  // at the bottom: the newest rows
  Gtk::Widget* newest = feed.view().rows().rowWidget(0);
  ASSERT_NE(newest, nullptr);
  int x = 0, y = 0;
  newest->translate_coordinates(feed.view(), 0, 0, x, y);
  EXPECT_EQ(y + newest->get_allocated_height(), feed.view().get_allocated_height());

  feed.scrollTo(250);
  EXPECT_EQ(feed.loadMoreCalls(), 0);
  feed.scrollTo(150);
  EXPECT_EQ(feed.loadMoreCalls(), 1);
  // Older rows arrive above; the rows in view stay where they are.
  Gtk::Widget* watched = nullptr;
  int before = 0;
  for (const auto& [index, row] : feed.view().rows().builtRows()) {
    int top = 0;
    row->translate_coordinates(feed.view(), 0, 0, x, top);
    if (top >= 0 && !watched) {
      watched = row;
      before = top;
    }
  }
  ASSERT_NE(watched, nullptr);
  feed.answer(pageOf(40, 20, 2));
  int after = 0;
  watched->translate_coordinates(feed.view(), 0, 0, x, after);
  EXPECT_EQ(after, before);
}

TEST(PaginatedListView, OnlyRowsNearTheViewExistAndFocusMovesThroughRowsNotBuiltYet) {
  PageTestWindow window(600, 400);
  auto& view = window.show(
      Gtk::make_managed<PaginatedListView>(PaginatedListOptions{.itemBuilder = rowFor, .onLoadMore = [] {}}));
  view.update(10000, false, false);
  window.settle();
  const std::size_t built = view.rows().builtRows().size();
  EXPECT_GT(built, 10u);
  EXPECT_LT(built, 40u);
  EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(view.rows().Gtk::Container::gobj()))),
            ATK_ROLE_LIST);

  auto adjustment = view.scroller().get_vadjustment();
  for (int step = 0; step < 30; ++step) {
    adjustment->set_value(adjustment->get_upper());
    window.settle();
  }
  EXPECT_NE(view.rows().rowWidget(9999), nullptr);
  EXPECT_EQ(view.rows().rowWidget(0), nullptr);
  EXPECT_LT(view.rows().builtRows().size(), 40u);

  // Back to the top, then the keyboard walks down past the rows that exist.
  adjustment->set_value(0);
  window.settle();
  auto* first = dynamic_cast<Gtk::Button*>(view.rows().rowWidget(0));
  ASSERT_NE(first, nullptr);
  window.activate();
  first->grab_focus();
  for (int i = 0; i < 25; ++i) testing::pressKey(window.window(), GDK_KEY_Down);
  window.settle();
  Gtk::Widget* focused = window.window().get_focus();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(dynamic_cast<Gtk::Button*>(focused)->get_label(), "Row 25");
  int x = 0, y = 0;
  focused->translate_coordinates(view, 0, 0, x, y);
  EXPECT_GE(y, 0);
  EXPECT_LE(y + focused->get_allocated_height(), view.get_allocated_height());
  testing::pressKey(window.window(), GDK_KEY_Tab);
  EXPECT_EQ(dynamic_cast<Gtk::Button*>(window.window().get_focus())->get_label(), "Row 26");
  testing::pressKey(window.window(), GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  EXPECT_EQ(dynamic_cast<Gtk::Button*>(window.window().get_focus())->get_label(), "Row 25");
}

// Between frames the list builds the rows that scrolling will show next (as far as it keeps rows), so a
// scroll of less than a page finds them built; nothing beyond that is built.
TEST(PaginatedListView, RowsThatTheNextScrollShowsAreBuiltBetweenFrames) {
  PageTestWindow window(600, 400);
  auto& view = window.show(
      Gtk::make_managed<PaginatedListView>(PaginatedListOptions{.itemBuilder = rowFor, .onLoadMore = [] {}}));
  view.update(10000, false, false);
  const auto settleBetweenFrames = [&] {
    window.settle();
    drainMainLoop();
    window.settle();
  };
  settleBetweenFrames();
  auto adjustment = view.scroller().get_vadjustment();
  const double page = adjustment->get_page_size();
  const double row = view.rows().rowWidget(0)->get_allocated_height();
  // Rows are kept, and built ahead, as far as twice the build distance (half a page, at least 200 px).
  const double kept = 2 * std::max(200.0, page / 2);
  const auto lastBuilt = [&] { return view.rows().builtRows().rbegin()->first; };
  const auto lastWithin = [&](double end) { return static_cast<std::size_t>(std::ceil(end / row)) - 1; };
  EXPECT_EQ(lastBuilt(), lastWithin(page + kept)) << "the rows below the view are built ahead";

  // A scroll by 160 px: the layout of the next frame (run here at once) finds every row it shows built.
  const std::size_t made = view.rows().rowsMade();
  adjustment->set_value(160);
  Gtk::Allocation allocation = view.rows().get_allocation();
  view.rows().size_allocate(allocation);
  EXPECT_EQ(view.rows().rowsMade(), made) << "the frame after the scroll built nothing new";
  // Between the next frames the distance built ahead follows the view.
  settleBetweenFrames();
  EXPECT_EQ(lastBuilt(), lastWithin(160 + page + kept));
}

// A keyed list over items of several heights: a reload keeps the row being read where it stands.
// How a KeyedList's owner tells the list that its items changed: a keyed reload, or the changes themselves.
enum class Told { reload, changes };

class KeyedList {
 public:
  KeyedList() {
    for (int id = 0; id < 200; ++id) items_.push_back(id);
    view_ = &window_.show(Gtk::make_managed<PaginatedListView>(
        PaginatedListOptions{.itemBuilder = [this](std::size_t index) { return rowOf(items_[index]); },
                             .itemKey = [this](std::size_t index) { return std::to_string(items_[index]); },
                             .onLoadMore = [] {},
                             .padding = Insets{0, 12, 0, 12}}));
    view_->update(items_.size(), false, false);
    window_.settleFrames();
  }
  Gtk::Widget* rowOf(int id) {
    const auto edited = edits_.find(id);
    auto* row = Gtk::make_managed<Gtk::Button>("Item " + std::to_string(id) +
                                               (edited == edits_.end() ? "" : " " + edited->second));
    // New items (negative ids) are much taller than the rows the list has measured so far.
    row->set_size_request(-1, id < 0 ? 150 : 36 + (id % 4) * 18);
    return row;
  }
  void scrollTo(double value) {
    view_->scroller().get_vadjustment()->set_value(value);
    window_.settleFrames();
  }
  // The first item in view and where it stands, in the list's own coordinates.
  std::pair<std::string, int> firstInView() {
    std::pair<std::string, int> first{"", 1 << 20};
    for (const auto& [index, row] : view_->rows().builtRows()) {
      int x = 0, y = 0;
      row->translate_coordinates(*view_, 0, 0, x, y);
      if (y + row->get_allocated_height() > 0 && y < first.second)
        first = {dynamic_cast<Gtk::Button*>(row)->get_label(), y};
    }
    return first;
  }
  // The new items, and the texts of the items edited in them (an edited item shows its text after its id).
  void replaceItems(std::vector<int> items, bool layOut = true, Told told = Told::reload,
                    std::map<int, std::string> edits = {}) {
    if (told == Told::reload) {
      items_ = std::move(items);
      edits_ = std::move(edits);
      view_->reload();
    } else {
      const widgets::RowChanges changes = widgets::rowChanges(shown(items_, edits_), shown(items, edits),
                                                              [](const auto& item) { return item.first; });
      items_ = std::move(items);
      edits_ = std::move(edits);
      view_->rows().apply(changes);
    }
    view_->update(items_.size(), false, false);
    // Through the frames after it: the new rows' style, and the sizes it gives them, come at the next
    // frame, and the list keeps the row in view in place then too.
    if (layOut) window_.settleFrames();
  }
  const std::vector<int>& items() const { return items_; }
  PaginatedListView& view() { return *view_; }

 private:
  // What each row shows: its item and the item's edited text.
  static std::vector<std::pair<int, std::string>> shown(const std::vector<int>& items,
                                                        const std::map<int, std::string>& edits) {
    std::vector<std::pair<int, std::string>> out;
    for (const int id : items) out.emplace_back(id, edits.contains(id) ? edits.at(id) : "");
    return out;
  }

  PageTestWindow window_{600, 400};
  std::vector<int> items_;
  std::map<int, std::string> edits_;
  PaginatedListView* view_ = nullptr;
};

TEST(PaginatedListView, AKeyedReloadKeepsTheRowInViewInPlace) {
  struct Case {
    std::string name;
    double scroll;
    std::function<std::vector<int>(std::vector<int>)> change;
    // The first item in view afterwards: the same as before when empty.
    std::string firstAfter;
  };
  const Case cases[] = {
      {"rows inserted at the top", 2500,
       [](std::vector<int> items) {
         items.insert(items.begin(), {-1, -2, -3});
         return items;
       },
       ""},
      {"rows above removed and rows below added", 2500,
       [](std::vector<int> items) {
         items.erase(items.begin(), items.begin() + 10);
         for (int id = 200; id < 220; ++id) items.push_back(id);
         return items;
       },
       ""},
      {"two reloads before a layout", 4000,
       [](std::vector<int> items) {
         items.insert(items.begin(), -4);
         return items;
       },
       ""},
      // At the top the new rows come into view.
      {"rows inserted while at the top", 0,
       [](std::vector<int> items) {
         items.insert(items.begin(), -1);
         return items;
       },
       "Item -1"},
  };
  for (const Told told : {Told::reload, Told::changes}) {
    SCOPED_TRACE(told == Told::reload ? "a keyed reload" : "the changes told");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      KeyedList list;
      list.scrollTo(c.scroll);
      const auto before = list.firstInView();
      if (c.scroll == 0) {
        // The list's top padding is there at its start.
        EXPECT_EQ(before.second, 12);
      }
      if (c.name == "two reloads before a layout") {
        // The first change is never laid out: the second one carries its rows on.
        list.replaceItems(c.change(list.items()), false, told);
        list.replaceItems(c.change(list.items()), true, told);
      } else {
        list.replaceItems(c.change(list.items()), true, told);
      }
      const auto after = list.firstInView();
      EXPECT_EQ(after.first, c.firstAfter.empty() ? before.first : c.firstAfter);
      EXPECT_EQ(after.second, c.scroll == 0 ? 12 : before.second);
    }

    // The row that was read is gone: the list keeps its scroll position and shows what is there.
    KeyedList list;
    list.scrollTo(2500);
    const std::string gone = list.firstInView().first;
    std::vector<int> rest;
    for (int id : list.items())
      if ("Item " + std::to_string(id) != gone) rest.push_back(id);
    list.replaceItems(rest, true, told);
    EXPECT_NE(list.firstInView().first, "");
    EXPECT_NE(list.firstInView().first, gone);
  }
}

// Told what changed, the list keeps the widgets of the rows the change leaves as they were (wherever their
// index went), builds an edited row anew in its place and adds the new ones; appended rows leave every
// built row alone.
TEST(PaginatedListView, ToldChangesBuildOnlyTheRowsTheyTouch) {
  KeyedList list;
  list.scrollTo(2500);
  std::map<std::string, Gtk::Widget*> before;
  for (const auto& [index, row] : list.view().rows().builtRows())
    before[dynamic_cast<Gtk::Button*>(row)->get_label()] = row;
  ASSERT_GT(before.size(), 5u);
  const std::size_t made = list.view().rows().rowsMade();
  const auto [read, at] = list.firstInView();
  const int edited = std::stoi(read.substr(5)) + 1;
  // Kept alive, so that no new row can take its address.
  Gtk::Widget* editedRow = before.at("Item " + std::to_string(edited));
  g_object_ref(editedRow->gobj());

  std::vector<int> items = list.items();
  items.insert(items.begin(), {-1, -2});
  list.replaceItems(items, true, Told::changes, {{edited, "(edited)"}});
  EXPECT_EQ(list.firstInView(), std::pair(read, at)) << "the row being read stays where it was";
  std::size_t kept = 0;
  for (const auto& [index, row] : list.view().rows().builtRows()) {
    const std::string label = dynamic_cast<Gtk::Button*>(row)->get_label();
    if (const auto found = before.find(label); found != before.end()) {
      EXPECT_EQ(row, found->second) << label << " keeps its widget";
      ++kept;
    }
    EXPECT_NE(row, editedRow);
  }
  EXPECT_GT(kept, 5u);
  EXPECT_NE(dynamic_cast<Gtk::Button*>(list.view().rows().rowWidget(static_cast<std::size_t>(edited) + 2)),
            nullptr);
  EXPECT_EQ(dynamic_cast<Gtk::Button*>(list.view().rows().rowWidget(static_cast<std::size_t>(edited) + 2))
                ->get_label(),
            "Item " + std::to_string(edited) + " (edited)");
  g_object_unref(editedRow->gobj());
  // Only the edited row was built again in view (and what building ahead adds around it).
  const std::size_t afterChange = list.view().rows().rowsMade();
  EXPECT_LT(afterChange - made, before.size());

  items.push_back(500);
  list.replaceItems(items, true, Told::changes, {{edited, "(edited)"}});
  EXPECT_EQ(list.view().rows().rowsMade(), afterChange) << "an appended row out of view builds nothing";
  EXPECT_EQ(list.view().rows().count(), items.size());
}

TEST(PaginatedListView, F5RefreshesOnceAtATimeWithTheIndicatorUp) {
  engine::testing::Gates<int> refreshes;
  int started = 0;
  PageTestWindow window(600, 400);
  auto& view = window.show(
      Gtk::make_managed<PaginatedListView>(PaginatedListOptions{.itemBuilder = rowFor,
                                                                .onLoadMore = [] {},
                                                                .onRefresh = [&]() -> engine::Task<void> {
                                                                  ++started;
                                                                  co_await refreshes.wait();
                                                                }}));
  view.update(3, false, false);
  window.settle();
  auto* row = dynamic_cast<Gtk::Button*>(view.rows().rowWidget(1));
  ASSERT_NE(row, nullptr);
  row->grab_focus();
  EXPECT_FALSE(view.refreshIndicator().get_visible());
  testing::pressKey(window.window(), GDK_KEY_F5);
  drainMainLoop();
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(view.refreshing());
  EXPECT_TRUE(view.refreshIndicator().get_visible());
  testing::pressKey(window.window(), GDK_KEY_F5);
  drainMainLoop();
  EXPECT_EQ(started, 1);
  refreshes.open(0, 0);
  drainMainLoop();
  EXPECT_FALSE(view.refreshing());
  EXPECT_FALSE(view.refreshIndicator().get_visible());
  testing::pressKey(window.window(), GDK_KEY_F5);
  drainMainLoop();
  EXPECT_EQ(started, 2);
  refreshes.open(1, 0);
  drainMainLoop();

  // Without onRefresh F5 does nothing here.
  PageTestWindow plain(600, 400);
  auto& still = plain.show(
      Gtk::make_managed<PaginatedListView>(PaginatedListOptions{.itemBuilder = rowFor, .onLoadMore = [] {}}));
  still.refresh();
  EXPECT_FALSE(still.refreshing());
}

TEST(PaginatedListView, ANewFirstPageRebuildsTheRowsAndMorePagesKeepThem) {
  Feed feed(400);
  feed.pages().refresh();
  feed.answer(pageOf(0, 30, 1));
  Gtk::Widget* firstRow = feed.view().rows().rowWidget(0);
  const std::size_t made = feed.view().rows().rowsMade();
  ASSERT_NE(firstRow, nullptr);
  feed.pages().loadMore();
  feed.answer(pageOf(30, 30, 2));
  EXPECT_EQ(feed.view().rows().rowWidget(0), firstRow);
  EXPECT_EQ(feed.view().rows().rowsMade(), made);

  feed.pages().refresh();  // the old rows stay while the new first page is on its way
  feed.settle();
  EXPECT_EQ(feed.view().rows().rowWidget(0), firstRow);
  EXPECT_EQ(feed.view().rows().rowsMade(), made);
  feed.answer(pageOf(100, 10, 5));
  // Every row in view was built anew from the new items.
  EXPECT_EQ(feed.view().rows().count(), 10u);
  EXPECT_EQ(feed.view().rows().builtRows().size(), 10u);
  EXPECT_EQ(feed.view().rows().rowsMade(), made + 10);
}

TEST(PaginatedScrollView, SegmentsFollowTheSameRule) {
  PageTestWindow window(600, 500);
  int calls = 0;
  auto* first = Gtk::make_managed<Gtk::Label>("header");
  first->set_size_request(-1, 100);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  items->set_size_request(-1, 150);
  auto& view = window.show(Gtk::make_managed<PaginatedScrollView>(
      std::vector<Gtk::Widget*>{first, items}, PaginatedScrollOptions{.onLoadMore = [&] { ++calls; }}));
  auto settle = [&] {
    for (int i = 0; i < 3; ++i) {
      window.settle();
      runMainLoopUntil([&] { return !view.requests().fillCheckScheduled(); });
      drainMainLoop();
    }
  };
  view.update(3, true, false);
  settle();
  EXPECT_EQ(calls, 1);  // 250 px of content in a 500-px window
  view.update(3, true, false);
  settle();
  EXPECT_EQ(calls, 1);  // the same count is not asked for twice
  view.update(3, true, true);
  items->set_size_request(-1, 2000);
  view.update(40, true, false);
  settle();
  EXPECT_EQ(calls, 1);
  auto adjustment = view.scroller().get_vadjustment();
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size() - 100);
  settle();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace velmora::widgets
