// Chips, capsule tabs, status badges, back buttons and accessible actions in a real window: the colours of
// each state, the delete button's tooltip, which chips are buttons and how tall they stand, the tabs' large
// text rule and taps, and what assistive technology reads of each.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/settings.h>

#include <string>
#include <vector>

#include "clientcore/core/theme/contrast.h"
#include "clientcore/core/widgets/accessible_action.h"
#include "clientcore/core/widgets/app_back_button.h"
#include "clientcore/core/widgets/app_capsule_tabs.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_status_badge.h"
#include "tests/clientcore/core/widgets/accessible_states.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::KitTestWindow;
using theme::AppColors;
using theme::argb;

// chipColors is called directly, so no window is needed. Selected chips are filled with their own
// colour, or with the tint when they have none, and the text turns dark on the pale yellow and
// white on the deep violet. Unselected coloured chips get a 14% wash of the colour instead; the
// violet is also used unchanged as the text.
TEST(AppChip, ColoursFollowSelectionAndTheChipsOwnColour) {
  const AppColors& light = AppColors::light();
  const theme::Argb paleYellow = argb(0xFFFDE68A);
  const theme::Argb deepViolet = argb(0xFF4C1D95);
  struct Case {
    const char* label;
    bool selected;
    std::optional<theme::Argb> color;
    ChipColors expected;
  };
  for (const Case& c : {
           Case{"selected", true, std::nullopt, {light.tint, light.tint, light.onTint}},
           Case{"selected light colour", true, paleYellow, {paleYellow, paleYellow, light.textPrimary}},
           Case{"selected dark colour", true, deepViolet, {deepViolet, deepViolet, argb(0xFFFFFFFF)}},
           Case{"plain", false, std::nullopt, {light.surfaceSunken, light.divider, light.textSecondary}},
           // The success text reads too faintly on its own wash: the nearest readable tone of it.
           Case{"status colour",
                false,
                light.success,
                {light.success.withOpacity(0.14), light.success.withOpacity(0.45),
                 theme::readableOn(light, light.successText, light.success.withOpacity(0.14))}},
           Case{"other colour",
                false,
                deepViolet,
                {deepViolet.withOpacity(0.14), deepViolet.withOpacity(0.45), deepViolet}},
       }) {
    // All six cases share this one line, so the label in the message is what tells which one
    // failed.
    EXPECT_EQ(chipColors(light, c.selected, c.color), c.expected) << c.label;
  }
}

// Without a semantic label the tooltip falls back to the visible label, placeholder braces
// included; with one, the semantic label takes its place after "Remove".
TEST(AppChip, TheDeleteTooltipNamesTheSemanticLabelWhenThereIsOne) {
  KitTestWindow window(800, 400);
  int deleted = 0;
  for (const auto& [semantic, tooltip] :
       {std::pair<std::optional<std::string>, std::string>{std::nullopt, "Remove {first_name}"},
        std::pair<std::optional<std::string>, std::string>{"first name", "Remove first name"}}) {
    auto& chip = window.place(Gtk::make_managed<AppChip>(
        window.texts(),
        AppChipOptions{.label = "{first_name}", .onDeleted = [&] { ++deleted; }, .semanticLabel = semantic}));
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(chip.deleteButton(), nullptr);
    EXPECT_EQ(chip.deleteButton()->get_tooltip_text(), tooltip);
    EXPECT_GE(chip.deleteButton()->get_allocated_width(), 32);
    EXPECT_GE(chip.get_allocated_height(), 48);
    // The point (16, 16) lies within the width of at least 32 just checked.
    testing::clickAt(*chip.deleteButton(), 16, 16);
    window.settle();
  }
  // The counter lives outside the loop: one click in each of the two passes gives 2, so a click
  // that is lost or counted twice shows here.
  EXPECT_EQ(deleted, 2);
}

TEST(AppChip, OnlyChipsThatDoSomethingAreButtonsInA48PixelBox) {
  KitTestWindow window(800, 400);
  int taps = 0;
  // With neither onTap nor onDeleted the chip has no tap target and may stay lower than 48 pixels;
  // its accessible name is then read from the pill.
  auto& still = window.place(Gtk::make_managed<AppChip>(window.texts(), AppChipOptions{.label = "All"}));
  EXPECT_EQ(still.tapTarget(), nullptr);
  EXPECT_LT(still.get_allocated_height(), 48);
  EXPECT_EQ(testing::accessibleName(still.pill()), "All");
  auto& tappable = window.place(
      Gtk::make_managed<AppChip>(window.texts(), AppChipOptions{.label = "Unread",
                                                                .selected = true,
                                                                .onTap = [&] { ++taps; },
                                                                .semanticLabel = "Unread conversations"}));
  ASSERT_NE(tappable.tapTarget(), nullptr);
  EXPECT_GE(tappable.get_allocated_height(), 48);
  EXPECT_EQ(testing::roleOf(*tappable.tapTarget()), ATK_ROLE_PUSH_BUTTON);
  // The semantic label is read in place of the visible "Unread".
  EXPECT_EQ(testing::accessibleName(*tappable.tapTarget()), "Unread conversations");
  EXPECT_TRUE(testing::hasState(*tappable.tapTarget(), ATK_STATE_SELECTED));
  // The same widget is updated in place: both the state that assistive technology sees and the
  // colours must change. With no colour of its own the chip falls back to the sunken surface, as
  // in the "plain" case above.
  tappable.setSelected(false);
  EXPECT_FALSE(testing::hasState(*tappable.tapTarget(), ATK_STATE_SELECTED));
  EXPECT_EQ(tappable.colors().fill, AppColors::light().surfaceSunken);
  // The key goes to the window, which hands it to the focused widget, so the focus must be on the
  // tap target first.
  tappable.tapTarget()->grab_focus();
  testing::pressKey(window.window(), GDK_KEY_Return);
  window.settle();
  EXPECT_EQ(taps, 1);
}

TEST(AppChip, FollowsThePaletteWhenTheThemeChanges) {
  KitTestWindow window(800, 400);
  // The colour is given as a pointer to a palette member, not as a fixed value, so the chip can
  // look it up again in whichever palette is current. The test never touches the chip between the
  // two modes; the theme change alone must recolour it.
  auto& chip = window.place(Gtk::make_managed<AppChip>(
      window.texts(),
      AppChipOptions{.label = "Urgent", .color = ThemeColor::role(&AppColors::danger), .onTap = [] {}}));
  // Set explicitly, so that the first check does not depend on the mode the window starts in.
  window.theme().setMode(theme::ThemeMode::light);
  EXPECT_EQ(chip.colors().foreground, AppColors::light().dangerText);
  window.theme().setMode(theme::ThemeMode::dark);
  EXPECT_EQ(chip.colors().foreground, AppColors::dark().dangerText);
  EXPECT_EQ(chip.colors().fill, AppColors::dark().danger.withOpacity(0.14));
}

// GTK's default settings are shared by the whole process, so a text scale set in one test would
// carry over into the next. TearDown puts the old value back, and it runs even when a fatal
// assertion has ended the test body early.
class CapsuleTabsTest : public ::testing::Test {
 protected:
  void TearDown() override { Gtk::Settings::get_default()->property_gtk_xft_dpi() = dpi_; }
  // Read while the fixture is constructed, before the test body can change it; GTK must already be
  // initialised by then. The value is in 1024ths of a dot per inch, and -1 stands for GTK's
  // default, so it is restored exactly as it was read.
  int dpi_ = Gtk::Settings::get_default()->property_gtk_xft_dpi().get_value();
};

TEST_F(CapsuleTabsTest, LargeTextTurnsTheTabsIntoAScrollingRow) {
  struct Case {
    double scale;
    bool scrolls;
  };
  // The limit is 18/14, about 1.286: 1.25 lies just below it and 1.3 just above.
  for (const Case& c : {Case{1.0, false}, Case{1.25, false}, Case{1.3, true}, Case{2.0, true}}) {
    SCOPED_TRACE(c.scale);
    // The setting takes dots per inch times 1024, with 96 as the normal size: scale 1.0 gives
    // 98304 and 1.25 gives 122880. For 1.3 the cast cuts 127795.2 to 127795, which is still above
    // the limit. It is set before the window and the tabs are made.
    Gtk::Settings::get_default()->property_gtk_xft_dpi() = static_cast<int>(c.scale * 96 * 1024);
    KitTestWindow window(420, 400);
    auto& tabs = window.place(Gtk::make_managed<AppCapsuleTabs>(
        std::vector<AppCapsuleTab>{{"Monthly", "billing.cadence.monthly"},
                                   {"Yearly", "billing.cadence.yearly"},
                                   {"Lifetime", "billing.cadence.lifetime"}},
        0, [](int) {}));
    EXPECT_EQ(tabs.scrolls(), c.scrolls);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      EXPECT_GE(tabs.tab(i).get_allocated_height(), 48);
      if (c.scrolls) {
        EXPECT_GE(tabs.tab(i).get_allocated_width(), AppCapsuleTabs::kScrollingTabMinWidth);
      }
    }
    if (!c.scrolls) {
      // The first and last tab share the width equally; one pixel of difference is allowed, as a
      // width need not divide evenly by three.
      EXPECT_NEAR(tabs.tab(0).get_allocated_width(), tabs.tab(2).get_allocated_width(), 1);
    }
  }
  // The comparison is strict: exactly 18/14 still shares the width, and the row scrolls only above
  // it.
  EXPECT_FALSE(capsuleTabsScroll(18.0 / 14));
  EXPECT_TRUE(capsuleTabsScroll(18.01 / 14));
}

// Four tabs in a compact window: equal shares would end the longer labels in an ellipsis ("Recen…"), so the
// row scrolls and each label shows whole; a wide window shares the width again.
TEST_F(CapsuleTabsTest, TabsTooNarrowForTheirLabelsScrollInsteadOfCuttingThem) {
  // Four equal shares of 360 pixels are at most 90 each, while 1024 leaves up to 256. The text
  // scale is not changed here, so it is the width alone that decides.
  for (const auto& [width, scrolls] : {std::pair{360, true}, std::pair{1024, false}}) {
    SCOPED_TRACE(width);
    KitTestWindow window(width, 400);
    auto& tabs = window.place(
        Gtk::make_managed<AppCapsuleTabs>(std::vector<AppCapsuleTab>{{"AI numbers", "t.0"},
                                                                     {"Plan and credits", "t.1"},
                                                                     {"Registered numbers", "t.2"},
                                                                     {"Recent history", "t.3"}},
                                          3, [](int) {}));
    window.settle();
    window.settle();
    EXPECT_EQ(tabs.scrolls(), scrolls);
    // The selected tab, the last, stands wholly in view.
    int x = 0;
    int y = 0;
    // Gives the tab's left edge in the row's own coordinates; it is negative when the tab has been
    // scrolled off to the left, so both edges have to be checked.
    tabs.tab(3).translate_coordinates(tabs, 0, 0, x, y);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + tabs.tab(3).get_allocated_width(), tabs.get_allocated_width());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      auto labels = testing::findAllOf<Gtk::Label>(tabs.tab(i));
      // Exactly one label for each tab, so that the check of the front one covers all of the tab's
      // text, and front() is never called on an empty list.
      ASSERT_EQ(labels.size(), 1u);
      // Pango itself reports whether it cut the text at the width it was given, so no label widths
      // need to be compared.
      EXPECT_FALSE(pango_layout_is_ellipsized(labels.front()->get_layout()->gobj()))
          << std::string(labels.front()->get_text());
    }
  }
}

// Tabs that take only the width they ask for (aligned to the start of a wide page) have room for their whole
// labels: they share it and stay as they are, rather than turning into a scrolling row that asks for more and
// back in every frame.
TEST_F(CapsuleTabsTest, TabsGivenTheWidthTheyAskForShareItAndSettle) {
  KitTestWindow window(1024, 400);
  auto* made = Gtk::make_managed<AppCapsuleTabs>(std::vector<AppCapsuleTab>{{"Plan", "t.0"}, {"Team", "t.1"}},
                                                 0, [](int) {});
  // Aligned to the start, the row is given its natural width instead of the full 1024 pixels. This
  // is set before placing, so it already holds for the first layout.
  made->set_halign(Gtk::ALIGN_START);
  auto& tabs = window.place(made);
  window.settle();
  window.settle();
  EXPECT_FALSE(tabs.scrolls());
  window.expectLaidOut();
  // Asked a second time, after the layout check, so that a row which settles and then flips to
  // scrolling also fails.
  EXPECT_FALSE(tabs.scrolls());
  EXPECT_NEAR(tabs.tab(0).get_allocated_width(), tabs.tab(1).get_allocated_width(), 1);
}

// A row that scrolls says so: a chevron on a fade at each edge with tabs beyond it, and the vertical wheel,
// the one most mice have, moves it along; the right-to-left row the same way, mirrored.
TEST_F(CapsuleTabsTest, AScrollingRowShowsItsHiddenTabsAndFollowsTheWheel) {
  for (const Gtk::TextDirection direction : {Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL}) {
    SCOPED_TRACE(direction == Gtk::TEXT_DIR_RTL ? "rtl" : "ltr");
    // The default direction is global and applies to widgets without a direction of their own, so
    // it is set before the window and the tabs are built.
    Gtk::Widget::set_default_direction(direction);
    KitTestWindow window(360, 400);
    auto& tabs = window.place(Gtk::make_managed<AppCapsuleTabs>(
        std::vector<AppCapsuleTab>{
            {"Recents", "t.0"}, {"Contacts", "t.1"}, {"Keypad", "t.2"}, {"Messages", "t.3"}},
        0, [](int) {}));
    window.settle();
    window.settle();
    // Both checks are fatal: the rest of the test has no meaning for a row that does not scroll,
    // and the end mark is dereferenced below.
    ASSERT_TRUE(tabs.scrolls());
    ASSERT_NE(tabs.endMark(), nullptr);
    EXPECT_TRUE(testing::reallyVisible(*tabs.endMark())) << "the fourth tab lies beyond the end";
    // The first tab is selected, so the row stands at its start and nothing is hidden on that
    // side.
    EXPECT_FALSE(testing::reallyVisible(*tabs.startMark()));
    // The fades and chevrons say it; a scroll indicator would draw a line under the tabs.
    EXPECT_FALSE(tabs.scroller()->get_hscrollbar()->get_mapped()) << "no scroll indicator";
    // The end mark stands at the row's end edge.
    int x = 0;
    int y = 0;
    tabs.endMark()->translate_coordinates(tabs, 0, 0, x, y);
    // In a right-to-left row the end is the left edge, so the mark's x must be near 0. Otherwise
    // its right edge must come within 8 pixels of the row's: at 352 or beyond for a row 360 wide.
    if (direction == Gtk::TEXT_DIR_RTL) {
      EXPECT_LE(x, 8);
    } else {
      EXPECT_GE(x + tabs.endMark()->get_allocated_width(), tabs.get_allocated_width() - 8);
    }
    Gtk::Widget& last = tabs.tab(3);
    // Measures afresh at each call, as scrolling moves the tab. Both edges count: a hidden last
    // tab sticks out on the right in a left-to-right row and on the left in a right-to-left one.
    const auto lastInView = [&] {
      int lx = 0;
      int ly = 0;
      last.translate_coordinates(tabs, 0, 0, lx, ly);
      return lx >= 0 && lx + last.get_allocated_width() <= tabs.get_allocated_width();
    };
    EXPECT_FALSE(lastInView());
    // How far one turn moves the row is not checked, only where it stands after twelve. Turns that
    // come after the end is reached must leave it there.
    for (int turn = 0; turn < 12; ++turn) {
      GdkEvent* event = gdk_event_new(GDK_SCROLL);
      // gdk_event_free drops a reference to the event's window, so the event needs one of its own;
      // without it the scroller's window would lose a reference it still relies on.
      event->scroll.window = GDK_WINDOW(g_object_ref(tabs.scroller()->get_window()->gobj()));
      event->scroll.direction = GDK_SCROLL_DOWN;
      event->scroll.send_event = TRUE;
      // An event made by hand carries no device, so the seat's pointer is supplied for handlers
      // that ask for one.
      gdk_event_set_device(event,
                           gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
      // Delivers the event straight to the scroller, wherever the pointer is. It is not passed on
      // to parent widgets, so the scroller itself has to react to it.
      gtk_widget_event(GTK_WIDGET(tabs.scroller()->gobj()), event);
      gdk_event_free(event);
      // Lets each turn take effect before the next one is sent.
      window.settle();
    }
    EXPECT_TRUE(lastInView()) << "the wheel brings the last tab in";
    EXPECT_FALSE(testing::reallyVisible(*tabs.endMark()));
    EXPECT_TRUE(testing::reallyVisible(*tabs.startMark()));
    window.screenshot(
        "kit", std::string("capsule-tabs-scrolled-360-") + (direction == Gtk::TEXT_DIR_RTL ? "rtl" : "ltr"));
  }
  // The fixture restores only the text scale, so the direction is put back here for the tests that
  // follow.
  Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR);
}

// A tap only calls the callback and never moves the selection. Tab 0 is selected from the start
// and still reports its tap, so the owner hears 1 and then 0 while the selected index stays 0.
TEST_F(CapsuleTabsTest, TapsReportTheIndexAlsoOfTheSelectedTab) {
  KitTestWindow window(420, 400);
  std::vector<int> tapped;
  auto& tabs = window.place(
      Gtk::make_managed<AppCapsuleTabs>(std::vector<AppCapsuleTab>{{"Monthly", "billing.cadence.monthly"},
                                                                   {"Yearly", "billing.cadence.yearly"}},
                                        0, [&](int index) { tapped.push_back(index); }));
  testing::clickAt(tabs.tab(1), 20, 20);
  testing::clickAt(tabs.tab(0), 20, 20);
  window.settle();
  EXPECT_EQ(tapped, (std::vector<int>{1, 0}));
  EXPECT_EQ(tabs.selectedIndex(), 0) << "the owner decides the selection";
  tabs.setSelectedIndex(1);
  EXPECT_EQ(tabs.fillOf(1), 1.0) << "animations are off: the fill is there at once";
  EXPECT_EQ(tabs.fillOf(0), 0.0);
  for (std::size_t i = 0; i < 2; ++i) {
    Gtk::Widget& tab = tabs.tab(i);
    EXPECT_EQ(testing::accessibleId(tab), i == 0 ? "billing.cadence.monthly" : "billing.cadence.yearly");
    EXPECT_EQ(testing::roleOf(tab), ATK_ROLE_PUSH_BUTTON);
    EXPECT_EQ(testing::hasState(tab, ATK_STATE_SELECTED), i == 1);
    // The label inside is not a node of its own, so a screen reader meets one button for each tab
    // and does not read its text twice.
    EXPECT_EQ(testing::childNodes(tab), 0);
  }
  EXPECT_EQ(testing::accessibleName(tabs.tab(1)), "Yearly");
}

TEST_F(CapsuleTabsTest, WithAnimationsTheFillFadesInOnTheFrameClock) {
  // The other tests leave this argument out and so run without animations, where the fill jumps at
  // once.
  KitTestWindow window(420, 400, /*animations=*/true);
  auto& tabs = window.place(Gtk::make_managed<AppCapsuleTabs>(
      std::vector<AppCapsuleTab>{{"Monthly", "m"}, {"Yearly", "y"}}, 0, [](int) {}));
  tabs.setSelectedIndex(1);
  // No frame has run since the selection changed, so the fill cannot be complete yet.
  EXPECT_LT(tabs.fillOf(1), 1.0);
  // Compared exactly, without a tolerance: the fade must end on precisely 1 and 0, for the tab
  // that gains the fill and for the one that loses it.
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return tabs.fillOf(1) == 1.0 && tabs.fillOf(0) == 0.0; }));
}

// With the neutral flag set, the colour passed in has no part in the result: success is given, and
// only neutral palette colours come back. The coloured variant uses the same 14% wash as the
// chips, but 40% where they have 45%.
TEST(AppStatusBadge, NeutralAndColouredVariants) {
  const AppColors& dark = AppColors::dark();
  EXPECT_EQ(
      theme::statusBadgeColors(dark, true, dark.success),
      (theme::StatusBadgeColors{dark.textSecondary, dark.surfaceSunken, dark.divider, dark.textTertiary}));
  EXPECT_EQ(theme::statusBadgeColors(dark, false, dark.warning),
            (theme::StatusBadgeColors{dark.warningText, dark.warning.withOpacity(0.14),
                                      dark.warning.withOpacity(0.40), dark.warning}));
  // Built on the stack and never placed in a window, since only the structure is checked: a badge
  // has a dot by default, and an icon takes its place.
  AppStatusBadge dotted({.label = "Calling"});
  EXPECT_NE(dotted.dot(), nullptr);
  AppStatusBadge iconic({.label = "Failed", .icon = Glyph::warningCircle});
  EXPECT_EQ(iconic.dot(), nullptr);
  EXPECT_TRUE(iconic.labelView().get_style_context()->has_class("text-label-small"));
}

TEST(AppBackButton, HidesUnderTheTitleBarAndDoesNothingWhenDisabled) {
  struct Case {
    int width;
    bool hide;
    bool enabled;
    bool mapped;
    int presses;
  };
  // The button hides only when asked to and from 600 pixels up: 599 still shows it, 600 does not,
  // and 1024 does when hiding is off. The two cases without presses differ: at 600 no click is
  // sent, while the disabled button is clicked and must ignore it.
  for (const Case& c : {Case{599, true, true, true, 1}, Case{600, true, true, false, 0},
                        Case{1024, false, true, true, 1}, Case{420, false, false, true, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + (c.hide ? " hide" : "") + (c.enabled ? "" : " disabled"));
    KitTestWindow window(c.width, 300);
    int presses = 0;
    auto& back = window.place(Gtk::make_managed<AppBackButton>(
        window.texts(),
        AppBackButtonOptions{
            .onPressed = [&] { ++presses; }, .hideUnderTitleBar = c.hide, .enabled = c.enabled}));
    EXPECT_EQ(back.get_mapped(), c.mapped);
    // A hidden button has no size to measure and nothing to click on, so these steps are left out
    // for it.
    if (c.mapped) {
      EXPECT_GE(back.get_allocated_width(), 48);
      EXPECT_GE(back.get_allocated_height(), 48);
      testing::clickAt(back, 24, 24);
      window.settle();
    }
    EXPECT_EQ(presses, c.presses);
    // The tooltip is there in every case, also while the button is hidden or disabled.
    EXPECT_EQ(back.get_tooltip_text(), "Back");
  }
}

TEST(AccessibleAction, IsOneLabelledButtonAndDisabledWithoutAction) {
  KitTestWindow window(800, 400);
  int taps = 0;
  auto* inside = Gtk::make_managed<Gtk::Label>("Quick actions");
  // The label "Quick actions" is only the content; what is read out is the semantic label. As
  // expanded is given as false, the node reports that it can be expanded and that it is closed at
  // present.
  auto& action = window.place(Gtk::make_managed<AccessibleAction>(
      *inside, AccessibleActionOptions{
                   .semanticLabel = "Open quick actions", .onTap = [&] { ++taps; }, .expanded = false}));
  Gtk::Widget& node = action.target();
  EXPECT_EQ(testing::roleOf(node), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(testing::accessibleName(node), "Open quick actions");
  // The label inside is not exposed as a node, so its text is not read as well as the button's
  // name.
  EXPECT_EQ(testing::childNodes(node), 0);
  EXPECT_TRUE(testing::hasState(node, ATK_STATE_ENABLED));
  EXPECT_TRUE(testing::hasState(node, ATK_STATE_EXPANDABLE));
  EXPECT_FALSE(testing::hasState(node, ATK_STATE_EXPANDED));
  action.setExpanded(true);
  EXPECT_TRUE(testing::hasState(node, ATK_STATE_EXPANDED));
  EXPECT_GE(node.get_allocated_width(), 48);
  EXPECT_GE(node.get_allocated_height(), 48);
  // Goes through the accessibility interface, as a screen reader would, instead of a pointer
  // click; it must reach the same onTap.
  EXPECT_TRUE(testing::doAction(node));
  window.settle();
  EXPECT_EQ(taps, 1);

  // Without onTap it keeps the button role and stays readable, but it is not enabled, and a
  // request to act on it reports failure.
  auto& inert = window.place(Gtk::make_managed<AccessibleAction>(
      *Gtk::make_managed<Gtk::Label>("x"), AccessibleActionOptions{.semanticLabel = "Nothing"}));
  EXPECT_EQ(testing::roleOf(inert.target()), ATK_ROLE_PUSH_BUTTON);
  EXPECT_FALSE(testing::hasState(inert.target(), ATK_STATE_ENABLED));
  EXPECT_FALSE(testing::doAction(inert.target()));
}

}  // namespace
}  // namespace velmora::widgets
