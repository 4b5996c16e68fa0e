// The search bar bound to a real notifier in a real provider container, typed into with key presses: the
// query it feeds, the query it starts with, the filter count and "Clear", and closing.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/widgets/search/search_bar_widget.h"
#include "engine/state/providers.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::KitTestWindow;

// A search state with the operations a feature's search notifier has; it records the queries it is given.
struct SampleSearchState {
  std::string query;
  std::vector<std::string> filters;
  bool expanded = false;
  friend bool operator==(const SampleSearchState&, const SampleSearchState&) = default;
};

// Each operation but the clearing one copies the current state, changes one field and sets the
// whole, so the query, the filters and the expanded flag don't overwrite each other.
class SampleSearchNotifier : public engine::Notifier<SampleSearchState> {
 public:
  explicit SampleSearchNotifier(engine::Ref ref) : Notifier(std::move(ref), SampleSearchState{}) {}
  void setFullTextQuery(const std::string& text) {
    // The text is recorded before the state is set and even when it equals the current query, so a
    // bar that echoes a query it was only shown would leave an entry here.
    queries.push_back(text);
    SampleSearchState next = state();
    next.query = text;
    setState(next);
  }
  // This resets the expanded flag too and adds nothing to the recorded queries. The test of
  // "Clear" still expects an open bar afterwards, so the flag has to be set again once this has
  // run.
  void clearSearch() {
    ++clears;
    setState(SampleSearchState{});
  }
  void setExpanded(bool expanded) {
    SampleSearchState next = state();
    next.expanded = expanded;
    setState(next);
  }
  void setFilters(std::vector<std::string> filters) {
    SampleSearchState next = state();
    next.filters = std::move(filters);
    setState(next);
  }

  std::vector<std::string> queries;
  int clears = 0;
};

// The provider is shared, but the state lives in the fixture's container, and each test gets a new
// fixture. No query or filter carries over from one test to the next.
inline const engine::NotifierProvider<SampleSearchNotifier> sampleSearchProvider{"sampleSearchProvider"};

class SearchBarTest : public ::testing::Test {
 protected:
  SearchBarBinding binding() {
    // The bar gets the number of filters and not their names: "missed", "this week" and "with
    // recording" arrive as 3.
    return bindSearchBar(container_.ref(), sampleSearchProvider, [](const SampleSearchState& state) {
      return SearchBarState{state.query, state.filters.size(), state.expanded};
    });
  }
  SampleSearchNotifier& search() { return container_.read(sampleSearchProvider.notifier()); }
  SampleSearchState state() { return container_.read(sampleSearchProvider); }

  // The state is expanded before the bar is built, so the bar finds an open search from the start.
  // The page owns the bar, so the returned reference is good only while the window lives; the
  // window is local to the test and goes before the container the bar is bound to.
  SearchBarWidget& open(KitTestWindow& window, SearchType type = SearchType::conversations) {
    search().setExpanded(true);
    auto* bar = Gtk::make_managed<SearchBarWidget>(
        std::shared_ptr<const AppLocalizations>(i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))),
        type, binding(), [this] { ++closes_; });
    auto& page = dynamic_cast<Gtk::Box&>(window.page());
    page.pack_start(*bar, Gtk::PACK_SHRINK);
    // This shows the children as well, yet the tests expect "Clear" and the count to be hidden
    // while there is nothing to clear. Their visibility has to hold up against this call.
    bar->show_all();
    window.settle();
    return *bar;
  }

  void type(KitTestWindow& window, const std::string& text) {
    // Keys go to the window, so they land in whatever has the focus. Each char is turned into one
    // key, which works for ASCII only; a letter of several UTF-8 bytes would be split.
    for (char c : text) testing::pressKey(window.window(), gdk_unicode_to_keyval(static_cast<guint32>(c)));
    window.settle();
  }

  engine::ProviderContainer container_;
  int closes_ = 0;
};

TEST_F(SearchBarTest, EveryEditIsTheWholeQueryAndTheFieldHasTheFocus) {
  KitTestWindow window(800, 400);
  SearchBarWidget& bar = open(window);
  EXPECT_TRUE(bar.field().is_focus());
  EXPECT_EQ(bar.field().get_placeholder_text(), "Search conversations");
  EXPECT_FALSE(bar.clearButton().get_visible());
  type(window, "inv");
  EXPECT_EQ(search().queries, (std::vector<std::string>{"i", "in", "inv"}));
  EXPECT_TRUE(bar.clearButton().get_visible());
  EXPECT_EQ(bar.clearButton().get_label(), "Clear");
  EXPECT_FALSE(bar.filterCount().get_visible());
  testing::pressKey(window.window(), GDK_KEY_BackSpace);
  window.settle();
  EXPECT_EQ(search().queries.back(), "in");
}

TEST_F(SearchBarTest, AReopenedBarShowsTheQueryStillInForce) {
  KitTestWindow window(800, 400);
  search().setFullTextQuery("maria");
  // The direct call above has recorded "maria" itself. Emptying the list means that anything found
  // in it later came from the bar.
  search().queries.clear();
  SearchBarWidget& bar = open(window, SearchType::actions);
  EXPECT_EQ(bar.field().get_text(), "maria");
  EXPECT_EQ(bar.field().get_placeholder_text(), "Search actions");
  EXPECT_TRUE(bar.clearButton().get_visible());
  EXPECT_TRUE(search().queries.empty()) << "showing the held query feeds nothing back";
}

TEST_F(SearchBarTest, ClearEmptiesQueryAndFiltersAndKeepsTheBarOpen) {
  KitTestWindow window(800, 400);
  SearchBarWidget& bar = open(window);
  // The filters are set past the bar, so the count can appear only if the bar follows the state.
  // The query stays empty, which leaves the filters as the sole reason for "Clear" to show.
  search().setFilters({"missed", "this week", "with recording"});
  window.settle();
  EXPECT_TRUE(bar.filterCount().get_visible());
  EXPECT_EQ(bar.filterCount().get_text(), "3");
  EXPECT_TRUE(bar.clearButton().get_visible()) << "filters with an empty query";
  bar.clearButton().clicked();
  window.settle();
  EXPECT_EQ(search().clears, 1);
  EXPECT_EQ(state(), (SampleSearchState{"", {}, true}));
  EXPECT_FALSE(bar.filterCount().get_visible());
  EXPECT_FALSE(bar.clearButton().get_visible());
  EXPECT_EQ(bar.field().get_text(), "");
  EXPECT_TRUE(search().queries.empty()) << "emptying the field is not a query of its own";
}

TEST_F(SearchBarTest, CloseCollapsesTheSearchWhateverTheHostDoes) {
  KitTestWindow window(800, 400);
  SearchBarWidget& bar = open(window);
  EXPECT_EQ(bar.closeButton().get_tooltip_text(), "Close");
  EXPECT_EQ(testing::accessibleId(bar.closeButton()), "search.close");
  EXPECT_EQ(bar.closeButton().get_name(), "search.close");
  EXPECT_GE(bar.closeButton().get_allocated_width(), 48);
  EXPECT_GE(bar.closeButton().get_allocated_height(), 48);
  bar.closeButton().clicked();
  window.settle();
  // The host's callback in this fixture only counts, so the collapse has to come from the bar
  // through its binding.
  EXPECT_FALSE(state().expanded);
  EXPECT_EQ(closes_, 1);
  EXPECT_FALSE(bar.field().is_focus());

  // The same bar is opened again by hand and given the focus, so that Escape is pressed inside the
  // field. The callback count then goes from 1 to 2, once for each way of closing.
  search().setExpanded(true);
  bar.field().grab_focus();
  testing::pressKey(window.window(), GDK_KEY_Escape);
  window.settle();
  EXPECT_FALSE(state().expanded);
  EXPECT_EQ(closes_, 2);
}

TEST_F(SearchBarTest, AClickBesideTheControlsFocusesTheField) {
  KitTestWindow window(800, 400);
  SearchBarWidget& bar = open(window);
  // An opened bar already has the focus in its field, so it is moved away first; otherwise the
  // check would pass without the click doing anything.
  bar.closeButton().grab_focus();
  testing::clickAt(bar, 4, bar.get_allocated_height() / 2);
  window.settle();
  EXPECT_TRUE(bar.field().is_focus());
}

}  // namespace
}  // namespace velmora::widgets
