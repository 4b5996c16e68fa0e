// Cards, rows and headers in a real window: what a list row trails with and what tapping it does (switch
// rows flip, disabled rows are inert), what assistive technology reads of each kind of row (its one node,
// the description, the controls and texts at its end as children), grouped cards' dividers, the
// page header's back button and inset on either side of the compact breakpoint, and its overflow menu.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/separator.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_page_header.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "clientcore/core/widgets/column_start_button.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/grouped_card_row.h"
#include "clientcore/core/widgets/theme_color.h"
#include "tests/clientcore/core/widgets/accessible_states.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::KitTestWindow;
using Trailing = AppListTile::Trailing;

// Gives the window the keyboard focus as a window manager would (Xvfb has none), so that GTK's focus moves
// between the controls inside it as on a desktop.
void activate(KitTestWindow& window) {
  testing::sendFocusIn(window.window());
  window.settle();
}

void clickMiddle(KitTestWindow& window, Gtk::Widget& widget) {
  // The point comes from the widget's allocation, so the widget must have been placed and laid out
  // before. In a wide row the middle is also clear of the controls at its end, so the click lands
  // on the row itself.
  testing::clickAt(widget, widget.get_allocated_width() / 2, widget.get_allocated_height() / 2);
  window.settle();
}

TEST(AppListTile, TrailsWithTheFirstElementThatApplies) {
  struct Case {
    const char* label;
    // True puts a label at the end of the row, standing for a view of the owner's.
    bool trailingView;
    // No value means no switch at all; false is a switch that is off and still counts as one.
    std::optional<bool> switchValue;
    bool external;
    bool chevron;
    Trailing expected;
  };
  KitTestWindow window(800, 600);
  // Each of the first three cases also sets the elements that rank below the expected one, so the
  // result can come from the order alone: view, switch, external mark, chevron. The second case
  // has its switch off, to show that a false value still outranks the external mark.
  for (const Case& c : {Case{"view over switch", true, true, true, true, Trailing::view},
                        Case{"switch over external", false, false, true, true, Trailing::switchControl},
                        Case{"external over chevron", false, std::nullopt, true, true, Trailing::external},
                        Case{"chevron", false, std::nullopt, false, true, Trailing::chevron},
                        Case{"nothing", false, std::nullopt, false, false, Trailing::none}}) {
    SCOPED_TRACE(c.label);
    // The tile is never put in the window: which element it trails with is settled by its options
    // when it is built, with no layout needed.
    AppListTile tile(window.texts(),
                     {.title = "Row",
                      .trailing = c.trailingView ? Gtk::make_managed<Gtk::Label>("3") : nullptr,
                      .chevron = c.chevron,
                      .switchValue = c.switchValue,
                      .external = c.external});
    EXPECT_EQ(tile.trailing(), c.expected);
    // In the first case a switch value is given and yet there is no switch, because the view took
    // its place. Callers must therefore check switchView() for null even when they set a value.
    EXPECT_EQ(tile.switchView() != nullptr, c.expected == Trailing::switchControl);
  }
}

TEST(AppListTile, TappingASwitchRowWithoutOnTapFlipsItsValue) {
  KitTestWindow window(800, 600);
  std::vector<bool> asked;
  // The label takes the end of the row, so no switch is shown, yet the value and its callback
  // still make the whole row a toggle.
  auto& tile = window.place(Gtk::make_managed<AppListTile>(
      window.texts(), AppListTileOptions{.title = "Record calls",
                                         .trailing = Gtk::make_managed<Gtk::Label>("On"),
                                         .switchValue = true,
                                         .onSwitchChanged = [&](bool value) { asked.push_back(value); }}));
  clickMiddle(window, tile.target());
  EXPECT_EQ(asked, (std::vector<bool>{false}));
  // The row asks for a change and leaves the value to its owner, so the test answers as an owner
  // would. Without this line the row would still hold true and the next tap would ask for false
  // again.
  tile.setSwitchValue(false);
  tile.target().grab_focus();
  testing::pressKey(window.window(), GDK_KEY_space);
  window.settle();
  EXPECT_EQ(asked, (std::vector<bool>{false, true}));
  // The role follows from the row having a switch value, not from a switch being visible.
  EXPECT_EQ(testing::roleOf(tile.target()), ATK_ROLE_TOGGLE_BUTTON);
  // The space key asked for true, but nobody has set it, so assistive technology still reads the
  // row as off until the setter below runs.
  EXPECT_FALSE(testing::hasState(tile.target(), ATK_STATE_CHECKED));
  tile.setSwitchValue(true);
  EXPECT_TRUE(testing::hasState(tile.target(), ATK_STATE_CHECKED));
}

TEST(AppListTile, ClicksOnTheSwitchReachTheRowOnce) {
  KitTestWindow window(800, 600);
  std::vector<bool> asked;
  auto& tile = window.place(Gtk::make_managed<AppListTile>(
      window.texts(), AppListTileOptions{.title = "Record calls",
                                         .switchValue = false,
                                         .onSwitchChanged = [&](bool value) { asked.push_back(value); }}));
  ASSERT_NE(tile.switchView(), nullptr);
  // The click goes to the switch itself, not to the row around it. One entry in the list means
  // that the switch and the row did not both answer it, which would have asked twice.
  clickMiddle(window, *tile.switchView());
  EXPECT_EQ(asked, (std::vector<bool>{true}));
  // The owner has been asked for true and has not answered, so the switch must not move by itself.
  EXPECT_FALSE(tile.switchView()->get_active()) << "the row shows the value its owner gives";
  // The row already reports the toggle and its state, so the switch is marked as redundant and is
  // not read as a second control.
  EXPECT_EQ(testing::roleOf(*tile.switchView()), ATK_ROLE_REDUNDANT_OBJECT);
}

// A long list builds many rows: a row's colours come from the stylesheet's classes wherever it has them, and
// a row gets rules of its own (a stylesheet parsed for it alone) only for a colour that has none.
TEST(AppListTile, ColoursItsIconByTheStylesheetsClassWhereItHasOne) {
  KitTestWindow window(800, 600);
  // Where setWidgetCss keeps a widget's own rules.
  const auto ownRules = [](Gtk::Widget& widget) {
    // A key that was never set reads as null, so a non-null answer means that the widget carries
    // rules of its own.
    return g_object_get_data(G_OBJECT(widget.gobj()), "velmora-widget-css") != nullptr;
  };
  struct Case {
    const char* name;
    std::optional<ThemeColor> colour;
    // The icon's colour expected, from the palette shown; none: the secondary text's.
    std::function<theme::Argb(const theme::AppColors&, theme::Brightness)> expected;
    bool ownRules;
  };
  // The first four cases take their colour from a class: a tone, the default, a palette role and a
  // brand colour. A fixed colour can be any value, so no class can stand ready for it, and it is
  // the one case that expects rules of its own.
  const Case cases[] = {
      {"a tone", ThemeColor::tone(AppIconTone::violet),
       [](const theme::AppColors&, theme::Brightness b) {
         return theme::iconToneColor(AppIconTone::violet, b);
       },
       false},
      {"no colour", std::nullopt, nullptr, false},
      {"a palette role", ThemeColor::role(&theme::AppColors::danger),
       [](const theme::AppColors& colors, theme::Brightness) { return colors.danger; }, false},
      {"a brand colour", ThemeColor::role(&theme::AppColors::brandViolet),
       [](const theme::AppColors& colors, theme::Brightness) { return colors.brandViolet; }, false},
      {"a fixed colour", ThemeColor::fixed(theme::argb(0xFF336699)),
       [](const theme::AppColors&, theme::Brightness) { return theme::argb(0xFF336699); }, true},
  };
  for (const Case& c : cases) {
    auto& tile = window.place(Gtk::make_managed<AppListTile>(
        window.texts(),
        AppListTileOptions{.icon = Glyph::user, .iconColor = c.colour, .title = "Row", .subtitle = "Below"}));
    // The style is read below from the shown icon, so the tile has to be in the window and settled
    // by then.
    window.settle();
    Gtk::Widget& icon = *tile.iconView();
    EXPECT_EQ(ownRules(icon), c.ownRules) << c.name;
    EXPECT_FALSE(ownRules(*tile.subtitleView())) << c.name;
    // The case without a colour has an empty function, which must not be called; for it the check
    // for own rules is all there is.
    if (c.expected) {
      const theme::Argb want =
          c.expected(theme::AppTheme::colorsOf(icon), theme::AppTheme::brightnessOf(icon));
      const Gdk::RGBA shown = icon.get_style_context()->get_color(icon.get_state_flags());
      // The tolerance is one step of an 8-bit channel, about 0.0039, so rounding between bytes and
      // fractions passes and a different shade does not: 0x33 is 51 / 255 = 0.2.
      EXPECT_NEAR(shown.get_red(), want.r(), 1.0 / 255) << c.name;
      EXPECT_NEAR(shown.get_green(), want.g(), 1.0 / 255) << c.name;
      EXPECT_NEAR(shown.get_blue(), want.b(), 1.0 / 255) << c.name;
    }
  }
}

TEST(AppListTile, ADisabledSwitchRowIsInertGreyAndSaysSo) {
  KitTestWindow window(800, 600);
  int calls = 0;
  // The row has both a value and a callback, all that makes an enabled row tappable, so whatever
  // stays quiet below does so because of the enabled flag.
  auto& tile = window.place(Gtk::make_managed<AppListTile>(
      window.texts(), AppListTileOptions{.icon = Glyph::lock,
                                         .title = "Email summaries",
                                         .switchValue = false,
                                         .onSwitchChanged = [&](bool) { ++calls; },
                                         .enabled = false}));
  EXPECT_FALSE(tile.hasTapAction());
  clickMiddle(window, tile.target());
  // The action has to report failure as well as do nothing, so that assistive technology is not
  // told of a press that had no effect.
  EXPECT_FALSE(testing::doAction(tile.target()));
  window.settle();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(tile.switchView()->is_sensitive());
  // With no focus the row is also out of the keyboard's reach, which closes the third way in after
  // the pointer and the accessible action.
  EXPECT_FALSE(tile.target().get_can_focus());
  EXPECT_TRUE(tile.titleView().get_style_context()->has_class("fg-disabled"));
  EXPECT_TRUE(tile.iconView()->get_style_context()->has_class("fg-disabled"));
  EXPECT_FALSE(testing::hasState(tile.target(), ATK_STATE_ENABLED));
  // Being disabled changes the state and not the role: the row is still announced as a toggle, one
  // that is not available.
  EXPECT_EQ(testing::roleOf(tile.target()), ATK_ROLE_TOGGLE_BUTTON);
}

TEST(AppListTile, AssistiveTechnologyReadsOneNodePerRowWithItsControlsAndTextsInside) {
  struct Case {
    const char* label;
    AppListTileOptions options;
    // Makes the view for the row's end at the moment the case runs, just before a tile takes it;
    // an empty function means that the row has none.
    std::function<Gtk::Widget*()> trailing;
    AtkRole role;
    std::string description;
    // Each child is written as its role, a colon and its name, as in "push button: Remove".
    std::vector<std::string> children;
    bool selected = false;
  };
  KitTestWindow window(800, 600);
  const AppLocalizations& texts = window.texts();
  // The button shows just an icon, so it needs an accessible name; without one there would be no
  // text for the expected "push button: Remove".
  const auto button = [] {
    auto* remove = Gtk::make_managed<Gtk::Button>();
    remove->set_image(*makeGlyph(Glyph::close, 20));
    setAccessibleName(*remove, "Remove");
    return remove;
  };
  const auto chip = [&texts](AppChipOptions options) {
    // The options are copied into the inner function, since the outer one's parameter is gone by
    // the time the case runs. The texts can stay a reference, because the window that holds them
    // outlives the loop.
    return [&texts, options] { return Gtk::make_managed<AppChip>(texts, options); };
  };
  // Taken by value, because the elements of a braced list are const and the loop writes the
  // trailing view into its case's options.
  for (Case c : {
           Case{"tap row", {.title = "Account", .onTap = [] {}}, {}, ATK_ROLE_PUSH_BUTTON, "", {}},
           Case{"plain row",
                {.title = "Saturday", .subtitle = "Closed"},
                {},
                ATK_ROLE_LIST_ITEM,
                "Closed",
                {}},
           Case{"selected row", {.title = "Plan", .selected = true}, {}, ATK_ROLE_LIST_ITEM, "", {}, true},
           Case{"external row",
                {.title = "Help", .subtitle = "Guides and answers", .onTap = [] {}, .external = true},
                {},
                ATK_ROLE_PUSH_BUTTON,
                "Guides and answers\n" + texts.commonOpensOutsideApp(),
                {}},
           Case{"switch row",
                {.title = "Record calls", .switchValue = true, .onSwitchChanged = [](bool) {}},
                {},
                ATK_ROLE_TOGGLE_BUTTON,
                "",
                {}},
           Case{"pending subtitle",
                {.title = "AI model", .pendingSubtitle = "Loading the AI model"},
                {},
                ATK_ROLE_LIST_ITEM,
                "Loading the AI model",
                {}},
           Case{"value at the end",
                {.title = "Language", .chevron = true, .onTap = [] {}},
                [] { return Gtk::make_managed<Gtk::Label>("English"); },
                ATK_ROLE_PUSH_BUTTON,
                "",
                {"label: English"}},
           Case{"badge at the end",
                {.title = "Key", .subtitle = "Created today"},
                [] { return Gtk::make_managed<AppStatusBadge>(AppStatusBadgeOptions{.label = "Active"}); },
                ATK_ROLE_LIST_ITEM,
                "Created today",
                {"label: Active"}},
           Case{"chip at the end",
                {.title = "Model"},
                chip({.label = "Beta"}),
                ATK_ROLE_LIST_ITEM,
                "",
                {"label: Beta"}},
           Case{"chip with a semantic label",
                {.title = "Model"},
                chip({.label = "β", .semanticLabel = "Beta"}),
                ATK_ROLE_LIST_ITEM,
                "",
                {"label: Beta"}},
           Case{"removable chip",
                {.title = "Tag"},
                chip({.label = "Beta", .onDeleted = [] {}}),
                ATK_ROLE_LIST_ITEM,
                "",
                {"label: Beta", "push button: Remove Beta"}},
           Case{"tappable chip",
                {.title = "Filter"},
                chip({.label = "Beta", .onTap = [] {}}),
                ATK_ROLE_LIST_ITEM,
                "",
                {"push button: Beta"}},
           Case{"button at the end of a tap row",
                {.title = "Passkey", .subtitle = "Added in May", .onTap = [] {}},
                button,
                ATK_ROLE_PUSH_BUTTON,
                "Added in May",
                {"push button: Remove"}},
       }) {
    SCOPED_TRACE(c.label);
    if (c.trailing) c.options.trailing = c.trailing();
    auto& tile = window.place(Gtk::make_managed<AppListTile>(texts, c.options));
    EXPECT_EQ(testing::roleOf(tile.target()), c.role);
    // The name is the title alone. What else the row says goes into the description, so the title
    // is not read together with the subtitle.
    EXPECT_EQ(testing::accessibleName(tile.target()), c.options.title);
    // The description is the subtitle or, while that is pending, the placeholder's text. An
    // external row adds the note about leaving the app on a line of its own, after "Guides and
    // answers" in the case above.
    EXPECT_EQ(testing::descriptionOf(tile.target()), c.description);
    // Marks that only decorate stay out of the list: the "Language" row has a chevron and a label
    // at its end, and the label alone is a child. A removable chip gives two children, its label
    // and its remove button, while a tappable chip is one button.
    EXPECT_EQ(testing::childSummaries(tile.target()), c.children);
    EXPECT_EQ(testing::hasState(tile.target(), ATK_STATE_SELECTED), c.selected);
    if (static_cast<bool>(c.options.onTap)) {
      EXPECT_TRUE(testing::hasState(tile.target(), ATK_STATE_ENABLED));
    }
    // A row that does nothing when tapped is no stop for the Tab key; the switch row is one
    // although it has no onTap, since its callback makes it tappable.
    EXPECT_EQ(tile.target().get_can_focus(), tile.hasTapAction());
    // The id is set on the tile, but the node that assistive technology reads belongs to the
    // target inside it, so both are checked.
    setAutomationId(tile, "kit.row");
    EXPECT_EQ(testing::accessibleId(tile.target()), "kit.row") << "the id is on the row's node";
    EXPECT_EQ(tile.get_name(), "kit.row");
  }
}

TEST(AppListTile, AButtonAtTheEndIsReachedByPointerKeyboardAndAssistiveTechnology) {
  KitTestWindow window(800, 600);
  int rowTaps = 0;
  int removals = 0;
  auto* remove = Gtk::make_managed<Gtk::Button>("Remove");
  // Removals and row taps are counted apart, so a click that reached both the button and the row
  // would show up in the second count.
  remove->signal_clicked().connect([&] { ++removals; });
  auto& tile = window.place(Gtk::make_managed<AppListTile>(
      window.texts(),
      AppListTileOptions{.title = "Passkey", .trailing = remove, .onTap = [&] { ++rowTaps; }}));
  clickMiddle(window, *remove);
  EXPECT_EQ(removals, 1);
  // Tab moves the focus inside a window that has it, so the window must be active before the first
  // key is sent.
  activate(window);
  tile.target().grab_focus();
  testing::pressKey(window.window(), GDK_KEY_Tab);
  window.settle();
  EXPECT_EQ(window.window().get_focus(), remove) << "Tab goes from the row to its button";
  testing::pressKey(window.window(), GDK_KEY_Return);
  window.settle();
  EXPECT_EQ(removals, 2);
  testing::pressKey(window.window(), GDK_KEY_Tab, GDK_SHIFT_MASK);
  window.settle();
  EXPECT_EQ(window.window().get_focus(), &tile.target()) << "Shift+Tab comes back to the row";
  // The button is the row's one accessible child, hence index 0. The call hands over a reference,
  // which is released below once the action has run.
  AtkObject* child = atk_object_ref_accessible_child(testing::accessibleOf(tile.target()), 0);
  // The null check comes first, because the second test reads the object's type.
  ASSERT_TRUE(child && ATK_IS_ACTION(child));
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(child), 0));
  g_object_unref(child);
  window.settle();
  EXPECT_EQ(removals, 3);
  // Three presses have gone to the button by now, one each by pointer, keyboard and accessible
  // action, and none of them may count as a tap on the row.
  EXPECT_EQ(rowTaps, 0) << "the button's input never reaches the row";
  // Shows that the row was live all along: a tap on its title counts, so the zero above was not
  // that of a dead row.
  clickMiddle(window, tile.titleView());
  EXPECT_EQ(rowTaps, 1);
}

TEST(AppListTile, TapsArriveByPointerKeyboardAndAssistiveTechnology) {
  KitTestWindow window(800, 600);
  int taps = 0;
  auto& tile = window.place(Gtk::make_managed<AppListTile>(
      window.texts(), AppListTileOptions{.title = "Account", .chevron = true, .onTap = [&] { ++taps; }}));
  // Even a row with nothing but a title keeps a height of at least 56 px, so it stays easy to hit.
  EXPECT_GE(tile.target().get_allocated_height(), 56);
  // Each way in must add exactly one tap, so the count is checked after every step: a press
  // handled twice would show at once and not be hidden in a total.
  clickMiddle(window, tile.target());
  EXPECT_EQ(taps, 1);
  tile.target().grab_focus();
  testing::pressKey(window.window(), GDK_KEY_Return);
  window.settle();
  EXPECT_EQ(taps, 2);
  EXPECT_TRUE(testing::doAction(tile.target()));
  window.settle();
  EXPECT_EQ(taps, 3);
}

TEST(AppListTile, APendingSubtitleIsAPlaceholderNamedByItsText) {
  KitTestWindow window(800, 600);
  auto& tile = window.place(Gtk::make_managed<AppListTile>(
      window.texts(), AppListTileOptions{.title = "AI model", .pendingSubtitle = "Loading the AI model"}));
  ASSERT_NE(tile.pendingView(), nullptr);
  // The row has either a subtitle or a placeholder, never both, so code that wants the label must
  // expect null while the text is pending.
  EXPECT_EQ(tile.subtitleView(), nullptr);
  EXPECT_TRUE(tile.pendingView()->get_mapped());
  // A placeholder shows no text that could give it a width, so it needs a least width to be seen
  // at all.
  EXPECT_GE(tile.pendingView()->get_allocated_width(), 64);
  EXPECT_EQ(testing::accessibleName(*tile.pendingView()), "Loading the AI model");
  // Setting the text swaps the placeholder for a label. A pointer taken from pendingView() before
  // this call must not be used after it.
  tile.setSubtitle("GPT voice, fast");
  EXPECT_EQ(tile.pendingView(), nullptr);
  ASSERT_NE(tile.subtitleView(), nullptr);
  EXPECT_EQ(tile.subtitleView()->get_text(), "GPT voice, fast");
}

TEST(AppGroupedCard, DrawsADividerOnlyBetweenRows) {
  KitTestWindow window(800, 600);
  for (std::size_t rows : {1u, 2u, 4u}) {
    std::vector<Gtk::Widget*> tiles;
    for (std::size_t i = 0; i < rows; ++i)
      tiles.push_back(Gtk::make_managed<AppListTile>(
          window.texts(), AppListTileOptions{.icon = Glyph::user, .title = "Row"}));
    auto& card = window.place(Gtk::make_managed<AppGroupedCard>(tiles));
    // One divider fewer than rows: 1 row gives 0, 2 give 1 and 4 give 3.
    EXPECT_EQ(card.rows().dividerCount(), static_cast<int>(rows - 1));
    for (auto* divider : testing::findAllOf<Gtk::Separator>(card)) {
      // The rows here have icons, so the dividers are indented to match. With a single row there
      // is no divider and the loop has nothing to check.
      EXPECT_EQ(divider->get_margin_start(), kDividerIndentWithIcons);
      EXPECT_EQ(divider->get_allocated_height(), 1);
    }
  }
}

// A long list builds a grouped card's rows one by one: each row's corners and outline edges come from the
// stylesheet's classes for its place, never from rules of the row's own (a stylesheet parsed for each row).
TEST(GroupedCardRow, TakesItsPlacesCornersAndEdgesFromTheStylesheet) {
  KitTestWindow window(800, 600);
  struct Case {
    GroupedPlace place;
    int radius;  // above, at the start
    int top;
    int bottom;
  };
  // A row draws the outline on the sides where the card ends: the only row has both edges, the
  // first just the upper one, the last just the lower one. The last row's radius is 0 because the
  // corner measured is an upper one, and its upper corners meet the row before it.
  for (const Case c : {Case{GroupedPlace::only, 16, 1, 1}, Case{GroupedPlace::first, 16, 1, 0},
                       Case{GroupedPlace::middle, 0, 0, 0}, Case{GroupedPlace::last, 0, 0, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.place));
    auto* tile = Gtk::make_managed<AppListTile>(window.texts(),
                                                AppListTileOptions{.icon = Glyph::user, .title = "Row"});
    auto& row = window.place(Gtk::make_managed<GroupedCardRow>(*tile, c.place));
    // Must be null for every place, since a long list would otherwise parse one stylesheet per
    // row.
    EXPECT_EQ(g_object_get_data(G_OBJECT(row.gobj()), "velmora-widget-css"), nullptr);
    Glib::RefPtr<Gtk::StyleContext> style = row.get_style_context();
    const Gtk::Border border = style->get_border(row.get_state_flags());
    EXPECT_EQ(border.get_top(), c.top);
    EXPECT_EQ(border.get_bottom(), c.bottom);
    // Starts at a value that no case expects, so a property that was not read cannot pass for a
    // radius of 0.
    int radius = -1;
    // The call takes pairs of a property name and an address and stops at the null. The radius
    // comes back as a single integer for one corner, even where the corners differ.
    gtk_style_context_get(style->gobj(), GTK_STATE_FLAG_NORMAL, GTK_STYLE_PROPERTY_BORDER_RADIUS, &radius,
                          nullptr);
    EXPECT_EQ(radius, c.radius);
  }
}

TEST(AppCard, ATappableCardIsOneButton) {
  KitTestWindow window(800, 600);
  int taps = 0;
  auto* body = Gtk::make_managed<Gtk::Label>("Booked a cleaning");
  auto& card = window.place(Gtk::make_managed<AppCard>(
      *body, AppCardOptions{.onTap = [&] { ++taps; }, .accessibleName = "Booked a cleaning"}));
  // The target exists when the card has an onTap; the card without one, further down, returns
  // null.
  ASSERT_NE(card.tapTarget(), nullptr);
  clickMiddle(window, *card.tapTarget());
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(testing::roleOf(*card.tapTarget()), ATK_ROLE_PUSH_BUTTON);
  // The label's text equals the card's accessible name, so listing it as a child would have it
  // read twice.
  EXPECT_EQ(testing::childSummaries(*card.tapTarget()), std::vector<std::string>{}) << "its text is its name";
  // The 16 px inside the card are set as a margin on the caller's own widget, so a margin that the
  // caller gave it would not add to them.
  EXPECT_EQ(body->get_margin_start(), 16);
  AppCard still(*Gtk::make_managed<Gtk::Label>("text"));
  EXPECT_EQ(still.tapTarget(), nullptr);

  // A card that holds a control and a badge keeps both under its one node.
  auto* content = Gtk::make_managed<Gtk::Box>();
  content->pack_start(*Gtk::make_managed<Gtk::Label>("Cleaning on Monday"));
  content->pack_start(*Gtk::make_managed<AppStatusBadge>(AppStatusBadgeOptions{.label = "Booked"}));
  content->pack_start(*Gtk::make_managed<Gtk::Button>("Undo"));
  auto& withControls = window.place(Gtk::make_managed<AppCard>(
      *content, AppCardOptions{.onTap = [] {}, .accessibleName = "Cleaning on Monday"}));
  // The text that names the card is left out, as before, but the badge and the button say more
  // than the name and stay, in the order in which they were packed.
  EXPECT_EQ(testing::childSummaries(*withControls.tapTarget()),
            (std::vector<std::string>{"label: Booked", "push button: Undo"}));
}

TEST(AppPageHeader, TheBackButtonAndTheInsetFollowTheTitleBar) {
  struct Case {
    int width;
    bool localBack;
    bool showBack;
    bool shows;
    int inset;
  };
  // The breakpoint lies at 600: 599 is compact and shows the button, 600 does not unless localBack
  // asks for it. With showBack off there is none at any width, even with localBack on. The inset
  // is 16 without the button and 16 + 56 = 72 with it.
  for (const Case& c :
       {Case{599, false, true, true, 72}, Case{600, false, true, false, 16}, Case{600, true, true, true, 72},
        Case{599, false, false, false, 16}, Case{1280, true, false, false, 16}}) {
    SCOPED_TRACE(std::to_string(c.width) + (c.localBack ? " local" : "") + (c.showBack ? "" : " no back"));
    KitTestWindow window(c.width, 400);
    auto& header = window.place(Gtk::make_managed<AppPageHeader>(
        window.texts(), AppPageHeaderOptions{.title = Gtk::make_managed<Gtk::Label>("Title"),
                                             .showBack = c.showBack,
                                             .localBack = c.localBack}));
    EXPECT_EQ(header.showsLeading(), c.shows);
    // The inset is worked out from the widget's window and these two flags, not read from the
    // header, so a caller has to pass the same flags that the header was built with or its text
    // will not line up with the title.
    EXPECT_EQ(AppPageHeader::metadataStartInset(header, c.localBack, c.showBack), c.inset);
    // The view is there even when it is not shown, so mapping, not null, tells whether the user
    // sees it.
    ASSERT_NE(header.leadingView(), nullptr);
    EXPECT_EQ(header.leadingView()->get_mapped(), c.shows);
    // The height is the same with and without the button, so content below does not jump when it
    // comes or goes.
    EXPECT_EQ(header.get_allocated_height(), 56);
  }
}

TEST(AppPageHeader, TheBackButtonAppearsWhenTheWindowBecomesCompact) {
  KitTestWindow window(800, 400);
  auto& header = window.place(Gtk::make_managed<AppPageHeader>(
      window.texts(), AppPageHeaderOptions{.title = Gtk::make_managed<Gtk::Label>("T")}));
  EXPECT_FALSE(header.leadingView()->get_mapped());
  // Crossing the breakpoint must act on the header that already stands in the window; nothing is
  // built anew between the two checks.
  window.resize(420, 400);
  EXPECT_TRUE(header.leadingView()->get_mapped());
  EXPECT_EQ(header.leadingView()->get_tooltip_text(), "Back");
}

// With the page column's width, the title and the view under the bar keep to the column in a wide window
// (no back button there), the actions end at its end, and the surface spans the page.
TEST(AppPageHeader, KeepsToTheColumnsWidthInAWideWindow) {
  KitTestWindow window(1920, 400);
  auto* bottom = Gtk::make_managed<Gtk::Label>("3 of 12 calls made");
  bottom->set_xalign(0);
  // The view under the bar brings its own 16 px; the header only sets it at the column's edge.
  bottom->set_margin_start(16);
  auto* refresh = Gtk::make_managed<Gtk::Button>("Refresh");
  auto& header = window.place(Gtk::make_managed<AppPageHeader>(
      window.texts(), AppPageHeaderOptions{.title = Gtk::make_managed<Gtk::Label>("Jobs"),
                                           .actions = {refresh},
                                           .bottom = bottom,
                                           .maxWidth = 600}));
  auto x = [&](Gtk::Widget& w) {
    int left = 0, top = 0;
    w.translate_coordinates(header, 0, 0, left, top);
    return left;
  };
  // (1920 - 600) / 2 = 660 px lie on each side of the column, so the title and the view below both
  // start at 676.
  const int column = (header.get_allocated_width() - 600) / 2;
  EXPECT_EQ(header.get_allocated_width(), 1920);
  EXPECT_EQ(x(*testing::findByText(header, "Jobs")), column + 16);
  EXPECT_EQ(x(*bottom), column + 16);
  // The actions keep 8 px from the column's end, not 16: the button ends at 660 + 600 - 8 = 1252.
  EXPECT_EQ(x(*refresh) + refresh->get_allocated_width(), column + 600 - 8);
}

TEST(AppPageHeader, OverflowActionsWithoutCallbackAreListedButDisabled) {
  KitTestWindow window(420, 600);
  std::vector<std::string> chosen;
  auto& header = window.place(Gtk::make_managed<AppPageHeader>(
      window.texts(),
      AppPageHeaderOptions{
          .title = Gtk::make_managed<Gtk::Label>("Receptionist"),
          .overflowActions = {{"Duplicate", Glyph::link, [&] { chosen.push_back("dup"); }},
                              {"Share", Glyph::arrowSquareOut, nullptr},
                              {"Delete", Glyph::close, [&] { chosen.push_back("del"); }, true}}}));
  ASSERT_NE(header.overflowButton(), nullptr);
  EXPECT_EQ(header.overflowButton()->get_tooltip_text(), "More");
  // The items are there before the menu is first opened, and an action without a callback is still
  // among them, so indices follow the order of the options.
  ASSERT_EQ(header.overflowItems().size(), 3u);
  EXPECT_TRUE(header.overflowItems()[0]->is_sensitive());
  EXPECT_FALSE(header.overflowItems()[1]->is_sensitive());
  // The last action carries the flag for a dangerous choice. Two widgets inside its item have to
  // take the colour, so colouring just one of them fails.
  EXPECT_EQ(testing::findAll(*header.overflowItems()[2],
                             [](Gtk::Widget& w) { return w.get_style_context()->has_class("fg-danger"); })
                .size(),
            2u);
  header.overflowButton()->clicked();
  window.settle();
  ASSERT_NE(header.overflowMenu(), nullptr);
  EXPECT_TRUE(header.overflowMenu()->get_visible());
  // Opening the menu puts the focus on its first item, so the keyboard can go on from there
  // without a Tab.
  EXPECT_TRUE(header.overflowItems()[0]->is_focus());
  header.overflowItems()[2]->clicked();
  window.settle();
  // One entry shows that opening the menu and focusing the first item did not run that item's
  // callback.
  EXPECT_EQ(chosen, (std::vector<std::string>{"del"}));
}

TEST(AppPageHeader, AMenuLeftOpenGoesWithItsHeader) {
  KitTestWindow window(420, 600);
  auto& header = window.place(Gtk::make_managed<AppPageHeader>(
      window.texts(), AppPageHeaderOptions{.title = Gtk::make_managed<Gtk::Label>("T"),
                                           .overflowActions = {{"Duplicate", Glyph::link, [] {}}}}));
  header.openOverflowMenu();
  window.settle();
  ASSERT_NE(header.overflowMenu(), nullptr);
  // The menu is open on purpose when the test ends: leaving the scope tears down the window and
  // its header with the menu still up, and that has to go without trouble. The check makes sure
  // that it really was on screen.
  EXPECT_TRUE(header.overflowMenu()->get_mapped());
}

TEST(AppPageHeader, ADefaultBackButtonPopsTheRouterOrGoesUp) {
  KitTestWindow window(420, 600);
  engine::RouterConfig config;
  for (const char* path : {"/settings", "/settings/privacy"}) {
    engine::GoRoute route;
    route.path = path;
    route.screen = engine::gtkScreen(
        [](engine::Router&, const engine::RouterState&) { return Gtk::make_managed<Gtk::Label>("page"); });
    config.routes.emplace_back(std::move(route));
  }
  // The router starts deep, with no page opened before this one, so the button has no earlier page
  // to pop and must go up to the parent path.
  config.initialLocation = "/settings/privacy";
  engine::Router router(std::move(config));
  auto& header = window.place(Gtk::make_managed<AppPageHeader>(
      window.texts(), AppPageHeaderOptions{.title = Gtk::make_managed<Gtk::Label>("T"), .router = &router}));
  // The header has no back handler of its own, just the router. At 420 px the window is compact,
  // so this is a button that the user would see.
  dynamic_cast<Gtk::Button*>(header.leadingView())->clicked();
  EXPECT_EQ(router.location(), "/settings");
  // The query goes before the last segment is cut, so "tab=1" does not end up in the parent.
  EXPECT_EQ(parentLocation("/settings/privacy?tab=1"), "/settings");
  EXPECT_EQ(parentLocation("/profile"), "/");
  // The root is its own parent, so going up from it stays there and does not give an empty path.
  EXPECT_EQ(parentLocation("/"), "/");
}

TEST(AppSectionHeader, IsAHeadingWithItsTrailingView) {
  AppSectionHeader header("Opening hours", Gtk::make_managed<Gtk::Label>("Edit"));
  EXPECT_EQ(testing::roleOf(header.titleView()), ATK_ROLE_HEADING);
  EXPECT_TRUE(header.titleView().get_style_context()->has_class("text-title-medium"));
  AppSectionFooter footer("Recordings stay for 30 days.");
  EXPECT_TRUE(footer.get_style_context()->has_class("text-body-small"));
  EXPECT_TRUE(footer.get_style_context()->has_class("fg-secondary"));
}

// A row across a very wide window keeps its texts to a readable measure: a long subtitle wraps at about 80
// characters instead of running the width of the row, and the trailing chevron still ends the row.
TEST(AppListTile, ItsTextsKeepToAReadableMeasureInAVeryWideRow) {
  KitTestWindow window(1920, 400);
  std::string subtitle;
  // The sentence has 51 characters with its space, so eight make about 408: at some 80 to a line
  // that is more than five lines, well over the two that the check below asks to exceed.
  for (int i = 0; i < 8; ++i) subtitle += "Calls forward to the front desk after three rings. ";
  auto& tile = window.place(Gtk::make_managed<AppListTile>(
      window.texts(), AppListTileOptions{.title = "Forwarding", .subtitle = subtitle, .chevron = true}));
  ASSERT_NE(tile.subtitleView(), nullptr);
  Gtk::Label& text = *tile.subtitleView();
  // Makes sure that the row really is wide; in a narrow one the limit on the text below would hold
  // for the wrong reason.
  EXPECT_GT(tile.get_allocated_width(), 1800);
  EXPECT_LT(text.get_allocated_width(), 1000) << "at most the readable measure";
  EXPECT_GT(text.get_layout()->get_line_count(), 2) << "the long text wraps";
  testing::writeScreenshot(window.window(), "kit", "list-tile-1920");
}

// A column has one left edge: a section's header, its card and the note under it start where the column
// does, in both directions of writing.
TEST(AppSectionHeader, TheHeaderTheCardAndTheFooterShareTheColumnsEdge) {
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    SCOPED_TRACE(direction == Gtk::TEXT_DIR_LTR ? "ltr" : "rtl");
    KitTestWindow window(600, 500);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->set_margin_start(16);
    column->set_margin_end(16);
    auto* header = Gtk::make_managed<AppSectionHeader>("Opening hours");
    auto* card = Gtk::make_managed<AppCard>(*Gtk::make_managed<Gtk::Label>("Mon to Fri, 9 to 5"));
    auto* footer = Gtk::make_managed<AppSectionFooter>("Callers hear this outside these hours.");
    for (Gtk::Widget* w : std::vector<Gtk::Widget*>{header, card, footer}) {
      // GTK does not hand a direction down from parent to child, so each part is given its own,
      // and the column below as well.
      w->set_direction(direction);
      column->pack_start(*w, Gtk::PACK_SHRINK);
    }
    column->set_direction(direction);
    window.place(column);
    // The start edge of each, and of the header's text, in the column.
    auto edge = [&](Gtk::Widget& w) {
      int x = 0, y = 0;
      w.translate_coordinates(*column, 0, 0, x, y);
      // Right to left, the start is measured from the column's right edge, so 0 means flush in
      // both directions.
      return direction == Gtk::TEXT_DIR_LTR ? x
                                            : column->get_allocated_width() - (x + w.get_allocated_width());
    };
    // The card is pinned to the column first and the others are compared with the card, so a
    // failure tells whether the column's edge or one of the parts is off.
    EXPECT_EQ(edge(*card), 0);
    EXPECT_EQ(edge(*header), edge(*card));
    EXPECT_EQ(edge(header->titleView()), edge(*card));
    EXPECT_EQ(edge(*footer), edge(*card));
    // With equal starts, equal widths mean equal ends.
    EXPECT_EQ(header->get_allocated_width(), card->get_allocated_width()) << "and end where the card ends";
    testing::writeScreenshot(
        window.window(), "kit",
        std::string("section-edges-") + (direction == Gtk::TEXT_DIR_LTR ? "ltr" : "rtl"));
  }
}

// A text button alone in a column starts what it shows (its label, or the icon before it) at the column's
// edge, where the section header and the card start, in both directions of writing; its face, which reaches
// into the column's gutter for that, stays inside the gutter with its focus ring, keeps the 48-px height and
// takes a click on the part that lies in the gutter.
TEST(ColumnStartButton, TheButtonsContentStartsAtTheColumnsEdge) {
  struct Case {
    const char* name;
    std::optional<Glyph> glyph;
    const char* label;
  };
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    for (const Case& c :
         {Case{"label", std::nullopt, "Regenerate secret"},
          Case{"icon and label", Glyph::plus, "Add a service"}, Case{"short", std::nullopt, "Edit"}}) {
      const bool ltr = direction == Gtk::TEXT_DIR_LTR;
      SCOPED_TRACE(std::string(c.name) + (ltr ? " ltr" : " rtl"));
      KitTestWindow window(600, 500);
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      column->set_margin_start(16);
      column->set_margin_end(16);
      auto* header = Gtk::make_managed<AppSectionHeader>("Webhook");
      auto* card = Gtk::make_managed<AppCard>(*Gtk::make_managed<Gtk::Label>("Signed with the secret"));
      auto* button = Gtk::make_managed<Gtk::Button>();
      theme::setCssClass(*button, theme::css::kTextButton);
      if (c.glyph) {
        // The glyph and its label become a single child, so the later check on the button's child
        // measures from the icon here and from the label in the other branch.
        setGlyphAndLabel(*button, *c.glyph, 16, c.label);
      } else {
        button->add(*Gtk::make_managed<Gtk::Label>(c.label));
      }
      int clicks = 0;
      button->signal_clicked().connect([&] { ++clicks; });
      auto* holder = Gtk::make_managed<ColumnStartButton>(*button);
      for (Gtk::Widget* w : std::vector<Gtk::Widget*>{header, card, holder})
        column->pack_start(*w, Gtk::PACK_SHRINK);
      // The direction is not inherited, so every widget inside gets it, also those that the
      // header, the card and the button made for themselves. It is set before the column is
      // placed, so the first layout already has it.
      for (Gtk::Widget* w : testing::findAll(*column, [](Gtk::Widget&) { return true; }))
        w->set_direction(direction);
      window.place(column);
      // The start edge of a widget in the column; negative past it, in the gutter.
      auto edge = [&](Gtk::Widget& w) {
        int x = 0, y = 0;
        w.translate_coordinates(*column, 0, 0, x, y);
        return ltr ? x : column->get_allocated_width() - (x + w.get_allocated_width());
      };
      ASSERT_NE(button->get_child(), nullptr);
      EXPECT_EQ(edge(*card), 0);
      EXPECT_EQ(edge(header->titleView()), 0);
      EXPECT_EQ(edge(*button->get_child()), 0) << "the content starts at the column's edge";
      // The face starts before the column by exactly what the holder reports: a reach of 12 would
      // put it at -12 while its content stays at 0.
      EXPECT_EQ(edge(*button), -holder->reach());
      // The face and the 4 px of its focus ring (2 px off the face, 2 px wide) stay in the 16-px gutter.
      EXPECT_GT(holder->reach(), 0);
      // With 4 px kept for the ring, the reach can be at most 12.
      EXPECT_LE(holder->reach() + 4, 16);
      EXPECT_GE(button->get_allocated_height(), 48);
      // A click on the face where it lies in the gutter, before the content's start.
      const int inGutter = ltr ? 2 : button->get_allocated_width() - 3;
      testing::clickAt(*button, inGutter, button->get_allocated_height() / 2);
      window.settle();
      EXPECT_EQ(clicks, 1);
      // The picture's name holds the direction but not the case, so a single case writes it;
      // otherwise each would overwrite the one before.
      if (c.glyph) {
        // With its focus ring, as the keyboard shows it.
        activate(window);
        // GTK can keep the focus ring hidden until the keyboard is used, so having the focus is
        // not enough for the ring to be in the picture.
        window.window().set_focus_visible(true);
        button->grab_focus();
        window.settle();
        testing::writeScreenshot(window.window(), "kit",
                                 std::string("column-start-button-") + (ltr ? "ltr" : "rtl"));
      }
    }
  }
}

// The holder of a button that its owner shows and hides (no_show_all, as a sheet's "Open meeting link" is)
// is shown exactly while its button is, so that a hidden button takes no room, nor the column's spacing; a
// button left to the page's show_all shows with the holder.
TEST(ColumnStartButton, ShowsWhileItsButtonShows) {
  KitTestWindow window(400, 300);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  auto* above = Gtk::make_managed<Gtk::Label>("Location");
  Gtk::Button owned("Open meeting link");
  // Set before the column is placed, so that the show_all which follows passes over the button.
  owned.set_no_show_all(true);
  auto* holder = Gtk::make_managed<ColumnStartButton>(owned);
  auto* plain = Gtk::make_managed<Gtk::Button>("Retry");
  auto* plainHolder = Gtk::make_managed<ColumnStartButton>(*plain);
  column->pack_start(*above, Gtk::PACK_SHRINK);
  column->pack_start(*holder, Gtk::PACK_SHRINK);
  column->pack_start(*plainHolder, Gtk::PACK_SHRINK);
  window.place(column);
  EXPECT_FALSE(owned.get_visible());
  EXPECT_FALSE(holder->get_visible()) << "the page's show_all leaves a hidden button's holder hidden";
  EXPECT_TRUE(plainHolder->get_visible());
  EXPECT_TRUE(plain->get_visible());
  // The height with the button hidden is the baseline for both checks below.
  const int hidden = column->get_allocated_height();
  // The owner touches just its button; the holder has to follow by itself, here and at hide().
  owned.show();
  window.settle();
  EXPECT_TRUE(holder->get_visible());
  EXPECT_TRUE(owned.get_mapped());
  // The 12 px are the column's spacing, so growing by more than that means the button got room of
  // its own besides.
  EXPECT_GT(column->get_allocated_height(), hidden + 12) << "the shown button takes its row and the spacing";
  owned.hide();
  window.settle();
  EXPECT_FALSE(holder->get_visible());
  // An exact match with the baseline shows that no spacing stays behind, as it would if the holder
  // stayed visible around a hidden button.
  EXPECT_EQ(column->get_allocated_height(), hidden);
}

}  // namespace
}  // namespace velmora::widgets
