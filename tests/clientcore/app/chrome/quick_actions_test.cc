// The quick-actions button and its sheet in a real window: the entries for each state of the service's
// availability, rows greyed out in place while the sheet is open, the sheet's placement in compact and wide,
// left-to-right and right-to-left windows, every row reached (round at the ends) and chosen with the
// keyboard (each leading to its location), Escape and a press beside the sheet, one live start at a time, and
// pictures of the open sheet in both palettes (build/screenshots/chrome/).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "clientcore/app/chrome/actions_fab.h"
#include "clientcore/core/widgets/tap_target.h"
#include "engine/router/view/gtk_dialog.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::drainMainLoop;
using testing::KitTestWindow;
using testing::runMainLoopUntil;

// Checks the quick actions at three levels: the entry list built from a service predicate, the
// pure placement arithmetic, and the button with its sheet in a live window. The first two tests
// call plain functions and compare values. The rest go through a shared window fixture that sends
// input, lets the main loop settle and then reads the router's dialogs and location. Work behind a
// choice is replaced through option hooks, so a test can count calls and decide when one ends.
// Each test builds its own window, since location and open dialogs carry over within one.
std::vector<std::string> labelsOf(const std::vector<QuickActionEntry>& entries) {
  std::vector<std::string> labels;
  for (const QuickActionEntry& e : entries) labels.push_back(e.label + "/" + std::to_string(e.group));
  return labels;
}

TEST(QuickActionEntries, EachServiceTheWalletRefusesLosesItsEntry) {
  auto texts = i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  // Refusing a service drops its own entry, except that with bound set the AI text entry is
  // relabelled "Ask AI" and stays although ai_text is refused, as the third case shows. New action
  // item and New event depend on no service.
  struct Case {
    std::set<std::string> refused;
    bool bound;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases = {
      {{},
       false,
       {"New action item/0", "New event/0", "New call task/0", "Chat with AI/1", "Talk to AI/1",
        "Start recording/1"}},
      {{"job_call", "ai_text", "ai_live", "recording"}, false, {"New action item/0", "New event/0"}},
      {{"ai_text"},
       true,
       {"New action item/0", "New event/0", "New call task/0", "Ask AI/1", "Talk to AI/1",
        "Start recording/1"}},
      {{"ai_text", "ai_live", "recording"}, false, {"New action item/0", "New event/0", "New call task/0"}},
      {{"recording"},
       false,
       {"New action item/0", "New event/0", "New call task/0", "Chat with AI/1", "Talk to AI/1"}},
  };
  for (const Case& c : cases) {
    // Captures the loop's case by reference, so it is good for this iteration only. The set holds
    // std::string and has no transparent lookup, hence the conversion from string_view.
    QuickServiceAvailable available = [&](std::string_view service) {
      return !c.refused.contains(std::string(service));
    };
    EXPECT_EQ(labelsOf(quickActionEntries(*texts, c.bound, available)), c.labels) << c.refused.size();
  }
  EXPECT_EQ(quickActionEntries(*texts, false, {}).size(), 6u) << "nothing reported: everything offered";
  // The first list is what the sheet opened with, the second what is offered now. With both equal
  // every row is enabled, and the divider falls before index 3, where the group goes from 0 to 1.
  const std::vector<QuickSheetRow> all =
      quickSheetRows(quickActionEntries(*texts, false, {}), quickActionEntries(*texts, false, {}));
  std::vector<bool> dividers;
  for (const QuickSheetRow& row : all) dividers.push_back(row.dividerBefore);
  EXPECT_EQ(dividers, (std::vector<bool>{false, false, false, true, false, false}))
      << "one divider between groups";
  // Refusing everything leaves the two entries of group 0, so there is no change of group to mark
  // with a divider.
  const auto onlyItems = quickActionEntries(*texts, false, [](std::string_view) { return false; });
  for (const QuickSheetRow& row : quickSheetRows(onlyItems, onlyItems)) EXPECT_FALSE(row.dividerBefore);
  // Recording stops being offered while the sheet is open: its row stays, greyed; nothing is added.
  const auto now = quickActionEntries(*texts, false, [](std::string_view s) { return s != "recording"; });
  // The opening list fixes which rows exist and their order; the current one decides only whether
  // each is enabled. Recording is missing from the second list, so row 5 stays but is disabled,
  // while row 4 is untouched.
  const std::vector<QuickSheetRow> rows = quickSheetRows(quickActionEntries(*texts, false, {}), now);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[5].entry.label, "Start recording");
  EXPECT_FALSE(rows[5].enabled);
  EXPECT_TRUE(rows[4].enabled);
  // The reverse direction: opened with two entries and now offered six, the sheet still has two
  // rows, so nothing shifts under the pointer.
  EXPECT_EQ(quickSheetRows(onlyItems, quickActionEntries(*texts, false, {})).size(), 2u);
}

TEST(QuickActionSheetPlacement, OverTheButtonOrBesideItWithinTheMargins) {
  // A 56-px button 16 px from the bottom end of the window.
  auto geometry = [](int width, bool compact, bool rtl, bool beside = false) {
    QuickSheetGeometry g{.width = width,
                         .height = 700,
                         .anchorWidth = 56,
                         .anchorHeight = 56,
                         .beside = beside,
                         .compact = compact,
                         .rightToLeft = rtl};
    // 72 is the button's 56 plus the 16 gap. At width 1200 the button spans 1128 to 1184, or 16 to
    // 72 when right to left; vertically it spans 628 to 684.
    g.anchorX = rtl ? 16 : width - 72;
    g.anchorY = 700 - 72;
    return g;
  };
  struct Case {
    QuickSheetGeometry g;
    int natural;
    // Reads as x, y, width and height limit. For 1200 wide, x is 1184 - 400 = 784 and y is 684 -
    // 300 = 384; the limit 672 is 684 less the top margin of 12. A natural height of 900 would
    // start above that margin, so y stops at 12. Beside a button at 16, x is 16 + 56 + 12 = 84.
    QuickSheetRect rect;
    const char* why;
  };
  const std::vector<Case> cases = {
      {geometry(400, true, false),
       300,
       {16, 384, 368, 672},
       "compact: between the margins, bottom on the button's"},
      {geometry(1200, false, false), 300, {784, 384, 400, 672}, "wide: 400 wide, end edges aligned"},
      {geometry(1200, false, true), 300, {16, 384, 400, 672}, "right to left: start edges aligned"},
      {geometry(1200, false, false), 900, {784, 12, 400, 672}, "never above the top margin"},
      {geometry(1200, false, false, true),
       300,
       {1184, 384, 0, 676},
       "beside at the end: no room, kept inside"},
      {QuickSheetGeometry{.width = 1200,
                          .height = 700,
                          .anchorX = 16,
                          .anchorY = 628,
                          .anchorWidth = 56,
                          .anchorHeight = 56,
                          .beside = true},
       300,
       {84, 384, 400, 676},
       "beside a rail at the start"},
  };
  for (const Case& c : cases) EXPECT_EQ(quickSheetRect(c.g, c.natural), c.rect) << c.why;
}

// Holds a test window with the button packed into its page, plus helpers that settle the loop
// before returning, so that a test can assert straight after them. The button belongs to the page,
// and the pointer kept here is valid as long as the window member lives.
class QuickActionsWindow {
 public:
  explicit QuickActionsWindow(int width, ActionsFabOptions options = {})
      : window(width, 640, false, {"/job/create", "/chat", "/call"}) {
    // The texts belong to the window, so the shared pointer gets a deleter that does nothing; the
    // button must not use them after the window is gone.
    fab = Gtk::make_managed<ActionsFab>(
        std::shared_ptr<const AppLocalizations>(&window.texts(), [](const AppLocalizations*) {}),
        window.router(), std::move(options));
    auto& page = dynamic_cast<Gtk::Box&>(window.page());
    page.pack_end(*fab, Gtk::PACK_SHRINK);
    fab->set_margin_end(16);
    fab->set_margin_bottom(16);
    fab->show_all();
    window.settle();
  }
  // The open sheet, once its panel is placed.
  Gtk::Widget* sheet() {
    // Returns the whole modal layer, not the panel inside it, so callers can press beside the
    // panel or search it for rows. Null means nothing is open.
    Gtk::Widget* layer = window.topModal();
    if (!layer) return nullptr;
    Gtk::Widget* panel = testing::findByName(*layer, "quick-actions-sheet");
    // GTK gives a widget a 1 by 1 allocation before its first layout, so a height above 1 shows
    // that the panel has really been placed.
    runMainLoopUntil([&] { return panel && panel->get_mapped() && panel->get_allocated_height() > 1; });
    window.settle();
    return layer;
  }
  // Finds a row by its widget name, which is the action's id. Null when no sheet is open or no
  // such row exists, so tests assert on it before use.
  TapTarget* row(QuickActionKind kind) {
    Gtk::Widget* layer = sheet();
    if (!layer) return nullptr;
    return dynamic_cast<TapTarget*>(testing::findByName(*layer, std::string(quickActionId(kind))));
  }
  // The key goes to the window rather than to a chosen widget, so whatever holds the focus has to
  // handle it, as with a real keyboard.
  void key(guint keyval) {
    testing::pressKey(window.window(), keyval);
    window.settle();
  }
  std::string focusedName() {
    Gtk::Widget* focus = window.window().get_focus();
    return focus ? std::string(focus->get_name()) : "";
  }
  // Asks the router's dialog list instead of looking for widgets, so a closed sheet counts as
  // closed even if its widgets linger.
  bool open() { return !window.router().rootNavigator().dialogs().empty(); }

  KitTestWindow window;
  ActionsFab* fab = nullptr;
};

TEST(QuickActionsSheet, EveryRowIsReachedAndChosenWithTheKeyboard) {
  struct Case {
    // Counted from the first of six rows, wrapping at the ends: one Up goes from row 0 to row 5,
    // Start recording, and seven Downs land on 7 mod 6 = 1, New event.
    int presses;
    guint key;
    QuickActionKind kind;
    std::string location;
  };
  for (const Case& c : std::vector<Case>{{2, GDK_KEY_Tab, QuickActionKind::newCallTask, "/job/create"},
                                         {3, GDK_KEY_Down, QuickActionKind::chatWithAi, "/chat"},
                                         {4, GDK_KEY_Tab, QuickActionKind::talkToAi, "/call"},
                                         {1, GDK_KEY_Up, QuickActionKind::startRecording, "/call"},
                                         {7, GDK_KEY_Down, QuickActionKind::newEvent, "/"}}) {
    SCOPED_TRACE(c.location);
    QuickActionsWindow w(1000);
    EXPECT_EQ(testing::accessibleName(w.fab->button()), "Quick actions");
    EXPECT_EQ(testing::accessibleId(w.fab->button()), "quick-actions.fab");
    // Opens the sheet without the pointer, so the whole path from button to location is covered by
    // keys alone.
    w.fab->button().grab_focus();
    w.key(GDK_KEY_Return);
    ASSERT_TRUE(w.open());
    ASSERT_NE(w.sheet(), nullptr);
    EXPECT_EQ(w.focusedName(), "quick-actions.new-action-item") << "the first row takes the focus";
    for (int i = 0; i < c.presses; ++i) w.key(c.key);
    EXPECT_EQ(w.focusedName(), quickActionId(c.kind));
    EXPECT_EQ(testing::accessibleId(*w.row(c.kind)), quickActionId(c.kind));
    EXPECT_FALSE(testing::accessibleName(*w.row(c.kind)).empty());
    w.key(GDK_KEY_Return);
    EXPECT_FALSE(w.open()) << "the sheet closes before the action runs";
    // A new event opens the calendar's sheet, which this window has none of: the location stays.
    if (c.location != "/") runMainLoopUntil([&] { return w.window.router().location() == c.location; });
    EXPECT_EQ(w.window.router().location(), c.location);
    EXPECT_EQ(w.fab->button().get_opacity(), 1.0);
  }
}

TEST(QuickActionsSheet, EscapeAndAPressBesideCloseItWithoutAnAction) {
  QuickActionsWindow w(1000);
  // A present false differs from an empty optional: the button reports itself as collapsible even
  // before its first opening.
  EXPECT_EQ(w.fab->button().expanded(), std::optional<bool>(false));
  w.fab->button().tap();
  ASSERT_NE(w.sheet(), nullptr);
  EXPECT_EQ(w.fab->button().get_opacity(), 0.0) << "the button gives way to its sheet";
  EXPECT_EQ(w.fab->button().expanded(), std::optional<bool>(true)) << "reported expanded while open";
  // The point is near the top start corner, while the panel sits at the bottom end: in a 1000 wide
  // window it begins around 1000 - 16 - 400 = 584.
  testing::clickAt(*w.sheet(), 20, 20);
  w.window.settle();
  EXPECT_FALSE(w.open()) << "a press beside the panel";
  w.fab->toggle();
  ASSERT_NE(w.sheet(), nullptr);
  w.key(GDK_KEY_Escape);
  EXPECT_FALSE(w.open());
  w.fab->toggle();
  ASSERT_NE(w.sheet(), nullptr);
  testing::clickAt(*w.sheet(), 20, 20);
  w.window.settle();
  EXPECT_FALSE(w.open()) << "again after a close";
  EXPECT_EQ(w.window.router().location(), "/");
  w.fab->toggle();
  ASSERT_NE(w.sheet(), nullptr);
  w.fab->toggle();
  w.window.settle();
  EXPECT_FALSE(w.open()) << "the button toggles";
}

TEST(QuickActionsSheet, AServiceThatStopsBeingOfferedGreysItsRowInPlace) {
  bool recording = true;
  // The predicate reads the local flag by reference, so the flag is declared before the window and
  // outlives it.
  QuickActionsWindow w(1000, ActionsFabOptions{.isAvailable = [&](std::string_view s) {
                         return s != "recording" || recording;
                       }});
  w.fab->toggle();
  ASSERT_NE(w.row(QuickActionKind::startRecording), nullptr);
  EXPECT_TRUE(w.row(QuickActionKind::startRecording)->actionable());
  recording = false;
  // Changing the flag notifies nobody; this call tells the button that the answers may differ now.
  w.fab->availabilityChanged();
  w.window.settle();
  TapTarget* row = w.row(QuickActionKind::startRecording);
  ASSERT_NE(row, nullptr) << "the row stays";
  EXPECT_FALSE(row->actionable());
  // Choosing a row closes the sheet, so the sheet still being open afterwards shows that the tap
  // chose nothing.
  row->tap();
  w.window.settle();
  EXPECT_TRUE(w.open()) << "a greyed row does nothing";
}

TEST(QuickActionsSheet, OneLiveStartAtATime) {
  int starts = 0;
  std::optional<std::uint64_t> held;
  // The options have to exist before the window they are given to, so the hook reaches it through
  // this pointer. It is filled in before the first run, which is when the hook first needs it.
  KitTestWindow* windowOf = nullptr;
  ActionsFabOptions options;
  options.hooks.sessions.callInternalAI = [&]() -> engine::Task<void> {
    ++starts;
    // The start lasts until its own dialog (the call engine's, in the app) closes.
    auto factory = engine::gtkDialog("call",
                                     [&](engine::DialogHandle handle) -> Gtk::Widget* {
                                       held = handle.id();
                                       return Gtk::make_managed<Gtk::Label>("calling");
                                     },
                                     {.presentation = engine::DialogPresentation::kLayer});
    engine::Task<std::optional<int>> shown = windowOf->router().rootNavigator().showDialog<int>(factory);
    // Waiting here keeps the start unfinished, and the button busy, until the dialog with the held
    // id is closed.
    co_await std::move(shown);
  };
  QuickActionsWindow w(1000, std::move(options));
  windowOf = &w.window;
  w.fab->run(QuickActionKind::talkToAi);
  w.window.settle();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(w.fab->sessionBusy());
  w.fab->run(QuickActionKind::talkToAi);
  w.window.settle();
  EXPECT_EQ(starts, 1) << "a second choice while the first runs does nothing";
  ASSERT_TRUE(held);
  w.window.router().rootNavigator().close(*held);
  // Closing the dialog only lets the waiting start continue; the busy state clears once the main
  // loop has resumed it.
  runMainLoopUntil([&] { return !w.fab->sessionBusy(); });
  w.fab->run(QuickActionKind::talkToAi);
  w.window.settle();
  EXPECT_EQ(starts, 2);
  // Ends the second start too, so it is not left waiting on its dialog when the window is torn
  // down.
  w.window.router().rootNavigator().closeAll();
  w.window.settle();
}

TEST(QuickActionsSheet, ItemSheetsRefreshTheListsOnlyForTheTabButton) {
  // A plain true reports a creation without an item: the lists refresh and the callback gets none.
  // A real item reaches the callback, and refreshes the lists only when no call is bound. An empty
  // result does neither.
  struct Case {
    std::optional<std::string> callSid;
    std::any result;
    int refreshes;
    bool told;
    bool toldWithItem;
  };
  for (const Case& c : std::vector<Case>{{std::nullopt, true, 1, true, false},
                                         {std::nullopt, std::string("item"), 1, true, true},
                                         {std::string("CA1"), std::string("item"), 0, true, true},
                                         {std::string("CA1"), true, 1, true, false},
                                         {std::nullopt, std::any(), 0, false, false}}) {
    int refreshes = 0;
    bool told = false, withItem = false;
    std::optional<std::string> sidSeen;
    ActionsFabOptions options{.callSid = c.callSid, .onItemCreated = [&](std::optional<std::any> item) {
                                told = true;
                                withItem = item.has_value();
                              }};
    options.hooks.openItemSheet = [&, result = c.result](
                                      bool, std::optional<std::string> sid,
                                      std::optional<std::string>) -> engine::Task<std::optional<std::any>> {
      sidSeen = sid;
      // An empty any stands for a sheet closed with no result and has to become nullopt; returned
      // as it is, it would be an optional that holds an empty value.
      if (!result.has_value()) co_return std::nullopt;
      co_return result;
    };
    options.hooks.refreshActionLists = [&] { ++refreshes; };
    QuickActionsWindow w(1000, std::move(options));
    w.fab->run(QuickActionKind::newEvent);
    w.window.settle();
    // The bound call's id must reach the item sheet unchanged, including when there is none.
    EXPECT_EQ(sidSeen, c.callSid);
    EXPECT_EQ(refreshes, c.refreshes);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(withItem, c.toldWithItem);
  }
}

TEST(QuickActionsSheet, PicturesInBothPalettes) {
  for (const auto& [width, form] :
       std::vector<std::pair<int, std::string>>{{1000, "wide"}, {420, "compact"}}) {
    QuickActionsWindow w(width);
    for (theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
      w.window.theme().setMode(mode);
      w.window.settle();
      w.fab->toggle();
      ASSERT_NE(w.sheet(), nullptr);
      w.window.settle();
      testing::writeScreenshot(
          w.window.window(), "chrome",
          "quick-actions-" + form + "-" + (mode == theme::ThemeMode::dark ? "dark" : "light"));
      // The same window serves both palettes, so the sheet must be closed here; otherwise the next
      // toggle would close it instead of opening it.
      w.fab->collapse();
      w.window.settle();
    }
  }
}

}  // namespace
}  // namespace velmora::widgets
