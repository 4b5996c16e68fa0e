// The destination search in a real window: the pill opens the search page, typing filters the rows (the no-
// results text quotes the query as typed), the clear button restores every row, a chosen row opens its
// location (tab roots replace it, pages are pushed), Escape and the back button open nothing, the back button
// only in compact windows, all of it with the keyboard; pictures of the page in both palettes
// (build/screenshots/chrome/).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/views/app_destination_search.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::KitTestWindow;
using testing::runMainLoopUntil;

// Puts the search pill at the top of a test window and wraps the steps the tests share. key(),
// type() and screenshot() let the window settle, so a check can follow them directly.
class SearchWindow {
 public:
  explicit SearchWindow(int width)
      : window(width, 700, false,
               {"/build", "/build/:capability", "/settings/devices", "/settings/security", "/profile"}) {
    // The window owns the texts, so the shared pointer gets a deleter that does nothing; an
    // ordinary one would delete an object it does not own.
    search = Gtk::make_managed<AppDestinationSearch>(
        std::shared_ptr<const AppLocalizations>(&window.texts(), [](const AppLocalizations*) {}),
        window.router());
    auto& page = dynamic_cast<Gtk::Box&>(window.page());
    page.pack_start(*search, Gtk::PACK_SHRINK);
    // pack_start() appends after the children already there, so the pill is then moved to position
    // 0.
    page.reorder_child(*search, 0);
    search->show_all();
    window.settle();
  }
  // Gives null when no modal is open or the top one is something else, so the tests assert on it
  // before using the page.
  DestinationSearchPage* page() {
    Gtk::Widget* layer = window.topModal();
    return layer ? dynamic_cast<DestinationSearchPage*>(layer) : nullptr;
  }
  void key(guint keyval) {
    testing::pressKey(window.window(), keyval);
    window.settle();
  }
  // Replaces the whole text of the field at once instead of sending keys, so an empty string
  // clears the query. The search page must be open.
  void type(const std::string& text) {
    page()->field().set_text(text);
    window.settle();
  }
  bool open() { return !window.router().rootNavigator().dialogs().empty(); }
  void screenshot(const std::string& name) {
    window.settle();
    testing::writeScreenshot(window.window(), "chrome", name);
  }

  KitTestWindow window;
  // A managed widget: the page's box owns it, and this pointer is valid as long as `window` keeps
  // it.
  AppDestinationSearch* search = nullptr;
};

// Keeps the order of the rows, so a comparison checks the order as well as the set.
std::vector<std::string> shownPaths(DestinationSearchPage& page) {
  std::vector<std::string> paths;
  for (const AppDestination& row : page.shown()) paths.push_back(row.path);
  return paths;
}

TEST(DestinationSearch, TypingFiltersTheRowsAndClearingRestoresThem) {
  SearchWindow w(1000);
  EXPECT_EQ(testing::accessibleId(w.search->target()), "build.search");
  EXPECT_EQ(testing::accessibleName(w.search->target()), "Search screens and workflows");
  w.search->target().grab_focus();
  w.key(GDK_KEY_Return);
  ASSERT_NE(w.page(), nullptr);
  DestinationSearchPage& page = *w.page();
  EXPECT_EQ(w.window.window().get_focus(), &page.field()) << "typing starts at once";
  EXPECT_EQ(page.field().get_placeholder_text(), "Search screens and workflows");
  // 39 is the full list of destinations; adding or removing one changes this number here and in
  // the keyboard test below.
  EXPECT_EQ(page.shown().size(), 39u);
  EXPECT_FALSE(page.clearButton().get_visible()) << "no clear button without a query";
  // The spaces and the capital letter are deliberate: the row must be found in spite of them.
  w.type("  Security ");
  EXPECT_EQ(shownPaths(page), std::vector<std::string>{"/settings/security"});
  EXPECT_TRUE(page.clearButton().get_visible());
  page.clearButton().clicked();
  w.window.settle();
  EXPECT_EQ(page.shown().size(), 39u);
  EXPECT_EQ(page.field().get_text(), "");
  // The message must quote the query without the outer spaces but with its capital N.
  w.type("  Nowhere ");
  ASSERT_NE(page.noResults(), nullptr);
  EXPECT_EQ(page.noResults()->get_text(), "No screens match “Nowhere”");
  EXPECT_TRUE(page.shown().empty());
  w.key(GDK_KEY_Escape);
  EXPECT_FALSE(w.open());
  EXPECT_EQ(w.window.router().location(), "/") << "a dismissed search opens nothing";
}

TEST(DestinationSearch, AChosenRowReplacesTheLocationForTabsAndPushesPages) {
  struct Case {
    std::string query;
    std::string path;
    std::size_t stack;
  };
  // The stack starts with "/" alone. "devices" is pushed on top of it and gives 2, while the other
  // two replace it and leave 1. The "plan" row also shows that a query such as "?tab=1" survives
  // in the location.
  for (const Case& c : std::vector<Case>{
           {"devices", "/settings/devices", 2}, {"SMS", "/build/sms", 1}, {"plan", "/profile?tab=1", 1}}) {
    SCOPED_TRACE(c.query);
    // A new window for each case, so that the stack does not carry over from the one before.
    SearchWindow w(1000);
    w.search->open();
    ASSERT_NE(w.page(), nullptr);
    w.type(c.query);
    // With exactly one row left, the first row that Down reaches is the expected one.
    ASSERT_EQ(w.page()->shown().size(), 1u);
    // Down from the field leads to the first row; Enter chooses it.
    w.key(GDK_KEY_Down);
    Gtk::Widget* focus = w.window.window().get_focus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(std::string(focus->get_name()), "build.search.result." + c.path);
    w.key(GDK_KEY_Return);
    // Choosing a row closes the search, and the location is read after that has finished.
    runMainLoopUntil([&] { return !w.open(); });
    w.window.settle();
    EXPECT_EQ(w.window.router().location(), c.path);
    EXPECT_EQ(w.window.router().stack().size(), c.stack) << "pushed pages keep the page below";
  }
}

// The rows are list tiles on one card; Tab or Down from the field reach them, Up leads back to the field, and
// a row reached from the keyboard far down the list is scrolled into view.
TEST(DestinationSearch, TheRowsSitOnOneCardAndTheKeyboardMovesBetweenThemAndTheField) {
  SearchWindow w(1000);
  w.search->open();
  ASSERT_NE(w.page(), nullptr);
  DestinationSearchPage& page = *w.page();
  ASSERT_EQ(page.rows().size(), 39u);
  std::vector<AppGroupedCard*> cards = testing::findAllOf<AppGroupedCard>(page.results());
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(testing::findAllOf<AppListTile>(*cards.front()).size(), 39u);
  EXPECT_TRUE(page.rows().front()->target().is_ancestor(*cards.front()));
  auto focus = [&] { return w.window.window().get_focus(); };
  w.key(GDK_KEY_Tab);
  EXPECT_EQ(focus(), &page.rows()[0]->target()) << "Tab from the field: the first row";
  w.key(GDK_KEY_Down);
  EXPECT_EQ(focus(), &page.rows()[1]->target());
  // Focus is on the second row, so the first Up leads to the first row and the second one to the
  // field.
  w.key(GDK_KEY_Up);
  w.key(GDK_KEY_Up);
  EXPECT_EQ(focus(), &page.field());
  // The first press goes from the field to row 0, so 39 presses end on index 38, the last row.
  for (int i = 0; i < 39; ++i) w.key(GDK_KEY_Down);
  EXPECT_EQ(focus(), &page.rows().back()->target()) << "Down stops at the last row";
  int x = 0;
  int y = 0;
  // The row's origin is converted to window coordinates, because its own allocation would not tell
  // how far the list has scrolled.
  page.rows().back()->target().translate_coordinates(w.window.window(), 0, 0, x, y);
  EXPECT_LE(y + page.rows().back()->get_allocated_height(), w.window.window().get_height())
      << "the focused row is in view";
  w.key(GDK_KEY_Return);
  testing::runMainLoopUntil([&] { return !w.open(); });
  w.window.settle();
  EXPECT_EQ(w.window.router().location(), "/settings/about") << "Enter opens the last row";
}

TEST(DestinationSearch, TheBackButtonShowsOnlyInCompactWindowsAndOpensNothing) {
  for (const auto& [width, present] : std::vector<std::pair<int, bool>>{{420, true}, {1000, false}}) {
    SearchWindow w(width);
    w.search->open();
    ASSERT_NE(w.page(), nullptr);
    EXPECT_EQ(w.page()->backButton().present(), present) << width;
    // The button is clicked only where it is present; the wide window just checks its absence.
    if (present) {
      w.page()->backButton().clicked();
      w.window.settle();
      EXPECT_FALSE(w.open());
      EXPECT_EQ(w.window.router().location(), "/");
    }
  }
}

TEST(DestinationSearch, PicturesInBothPalettes) {
  for (const auto& [width, form] :
       std::vector<std::pair<int, std::string>>{{1000, "wide"}, {420, "compact"}}) {
    SearchWindow w(width);
    // Both palettes use the same window, so each round ends with Escape, which leaves the pill
    // alone on screen for the next field picture.
    for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      const std::string palette = mode == theme::ThemeMode::dark ? "dark" : "light";
      w.window.theme().setMode(mode);
      w.window.settle();
      w.screenshot("destination-search-field-" + form + "-" + palette);
      w.search->open();
      ASSERT_NE(w.page(), nullptr);
      w.type("set");
      w.screenshot("destination-search-" + form + "-" + palette);
      // Every row, the second one reached from the keyboard.
      w.type("");
      // Makes GTK draw the focus indicator, so that the picture shows which row has the focus.
      w.window.window().set_focus_visible(true);
      w.key(GDK_KEY_Down);
      w.key(GDK_KEY_Down);
      w.screenshot("destination-search-rows-" + form + "-" + palette);
      w.key(GDK_KEY_Escape);
    }
  }
}

}  // namespace
}  // namespace velmora::widgets
