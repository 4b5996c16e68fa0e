// The date and time pickers in a real window: the sheet they rise in on either side of the compact
// breakpoint, the value confirmed without and after turning wheels, the month picker's first of the month,
// the range that the wheels cannot leave, and the 24-hour rule of the locale and the desktop.
#include "clientcore/core/widgets/pickers/glass_pickers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientcore/core/widgets/app_sheet_panels.h"
#include "clientcore/core/widgets/pickers/glass_picker_content.h"
#include "clientcore/core/widgets/pickers/picker_locale.h"
#include "tests/clientcore/core/widgets/kit_test_window.h"
#include "tests/support/gtk_input.h"

namespace velmora::widgets {
namespace {

using testing::await;
using testing::findAllOf;
using testing::KitTestWindow;
using testing::pressKey;
using testing::runMainLoopUntil;

// Opens each picker through its show function, works it with clicks and keys, and compares the
// value it hands back. The picker body is looked up in the window's top modal layer, which must
// hold exactly one, and its wheels are read as a list of texts. The result stays pending while the
// picker is open, so a test confirms or cancels first, runs the main loop until done is set, and
// only then reads the value. The 24-hour rule and the wheel order are checked without a window.
GlassPickerContent& pickerIn(KitTestWindow& window) {
  Gtk::Widget* layer = window.topModal();
  if (!layer) throw std::runtime_error("no picker open");
  auto found = findAllOf<GlassPickerContent>(*layer);
  if (found.size() != 1) throw std::runtime_error("no picker body");
  return *found.front();
}

// The texts keep the order of wheels(), so comparing the list checks the order of the columns as
// well as their values.
std::vector<std::string> selectedTexts(const GlassPickerContent& picker) {
  std::vector<std::string> out;
  for (WheelColumn* wheel : picker.wheels()) out.push_back(wheel->selectedText());
  return out;
}

// 599 and 600 sit on either side of the breakpoint: the first width gives a bottom sheet with a
// handle bar, the second a card with a close button.
TEST(GlassPickers, RiseAsASheetWhenCompactAndAreACentredPanelOfAtMostFortyTwoPercentOtherwise) {
  for (int width : {599, 600}) {
    SCOPED_TRACE(width);
    KitTestWindow window(width, 800);
    auto picked = await(showGlassDatePicker(window.context(), {2025, 3, 31, 9, 30}, {.localeTag = "en-US"}));
    GlassPickerContent& picker = pickerIn(window);
    Gtk::Widget* layer = window.topModal();
    EXPECT_NE(testing::findByText(*layer, "Choose date"), nullptr);
    auto sheets = findAllOf<AppBottomSheet>(*layer);
    auto cards = findAllOf<AppDialogSheet>(*layer);
    if (width == 599) {
      ASSERT_EQ(sheets.size(), 1u);
      EXPECT_TRUE(testing::reallyVisible(sheets.front()->handleBar()));
    } else {
      ASSERT_EQ(cards.size(), 1u);
      EXPECT_NE(cards.front()->closeButton(), nullptr);
      // 42 % of the window height of 800 is 336.
      EXPECT_LE(cards.front()->get_allocated_height(), 336);
    }
    EXPECT_EQ(picker.wheels().front()->get_allocated_height(), WheelColumn::kHeight);
    picker.cancelButton().clicked();
    ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
    // The value has two layers: the outer one says that the picker has finished with a result, and
    // the inner one is empty because it was cancelled.
    ASSERT_TRUE(picked->value);
    EXPECT_EQ(*picked->value, std::nullopt);
  }
}

TEST(GlassPickers, ConfirmingWithoutTurningAWheelGivesTheInitialValue) {
  KitTestWindow window(1024, 768);
  // The date wheels do not show 9:30, yet the confirmed value must equal this one, so the picker
  // has to carry the time through.
  const CivilDateTime initial{2025, 3, 31, 9, 30};
  {
    auto picked = await(showGlassDatePicker(window.context(), initial, {.localeTag = "en-US"}));
    GlassPickerContent& picker = pickerIn(window);
    EXPECT_EQ(selectedTexts(picker), (std::vector<std::string>{"March", "31", "2025"}));
    picker.confirmButton().clicked();
    ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
    EXPECT_EQ(**picked->value, initial);
  }
  {
    // 21:05 shows as 9, 05 and PM: the hour is 21 - 12 without padding, the minute keeps two
    // digits, and confirming must turn them back into 21:05.
    auto picked = await(showGlassTimePicker(window.context(), {21, 5}, std::nullopt, "en-US"));
    GlassPickerContent& picker = pickerIn(window);
    EXPECT_NE(testing::findByText(*window.topModal(), "Choose time"), nullptr);
    EXPECT_EQ(selectedTexts(picker), (std::vector<std::string>{"9", "05", "PM"}));
    picker.confirmButton().clicked();
    ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
    EXPECT_EQ(**picked->value, (TimeOfDay{21, 5}));
  }
}

TEST(GlassPickers, TheMonthPickerGivesTheFirstOfTheChosenMonthAtMidnight) {
  KitTestWindow window(1024, 768);
  // Starts late in the month and in the afternoon, so day, hour and minute all have to be reset.
  // April has no 31st, so keeping the day would not even give a valid date.
  auto picked = await(showGlassMonthYearPicker(window.context(), {2025, 3, 31, 15, 45}, "en-US"));
  GlassPickerContent& picker = pickerIn(window);
  EXPECT_NE(testing::findByText(*window.topModal(), "Choose month"), nullptr);
  ASSERT_EQ(selectedTexts(picker), (std::vector<std::string>{"March", "2025"}));
  WheelColumn& months = *picker.wheels().front();
  // Key presses go to the window's focus widget, so the wheel needs the focus before the arrow key
  // can turn it.
  months.grab_focus();
  pressKey(window.window(), GDK_KEY_Down);  // to April
  EXPECT_EQ(months.selectedText(), "April");
  picker.confirmButton().clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
  EXPECT_EQ(**picked->value, (CivilDateTime{2025, 4, 1, 0, 0}));
}

// Each turn first cuts the day to the new month's length and then the value to the range. The
// corrected day is what carries on: 31 becomes 29 in February, and March starts from 29, not from
// 31.
TEST(GlassPickers, TheWheelsKeepTheValueInsideItsRangeAndTheMonthsDays) {
  KitTestWindow window(1024, 768);
  auto picked = await(showGlassDatePicker(window.context(), {2024, 1, 31, 0, 0},
                                          {.minimum = CivilDateTime{2024, 1, 15, 0, 0},
                                           .maximum = CivilDateTime{2024, 3, 10, 0, 0},
                                           .localeTag = "en-US"}));
  GlassPickerContent& picker = pickerIn(window);
  // In en-US the month wheel comes first and the day wheel second; another locale would change
  // these indices.
  WheelColumn& months = *picker.wheels()[0];
  WheelColumn& days = *picker.wheels()[1];
  months.grab_focus();
  pressKey(window.window(), GDK_KEY_Down);  // February 2024 has 29 days
  EXPECT_EQ(picker.selected(), (CivilDateTime{2024, 2, 29, 0, 0}));
  // The day wheel is refilled for the new month, so its item count has to follow as well.
  EXPECT_EQ(days.items().size(), 29u);
  pressKey(window.window(), GDK_KEY_Down);  // March 29 is past the maximum
  EXPECT_EQ(picker.selected(), (CivilDateTime{2024, 3, 10, 0, 0}));
  EXPECT_EQ(days.selectedText(), "10");
  pressKey(window.window(), GDK_KEY_Home);  // January 10 is before the minimum
  EXPECT_EQ(picker.selected(), (CivilDateTime{2024, 1, 15, 0, 0}));
  // Escape discards the turned wheels and ends like the cancel button, with an empty inner value.
  pressKey(window.window(), GDK_KEY_Escape);
  ASSERT_TRUE(runMainLoopUntil([&] { return picked->done; }));
  EXPECT_EQ(*picked->value, std::nullopt);
}

// A desktop set to 24 hours wins in any of these locales. Otherwise the locale decides, and the
// unknown "xx" falls back to 12 hours.
TEST(PickerLocale, TheTwentyFourHourRuleFollowsTheDesktopThenTheLocale) {
  struct Case {
    bool desktop24;
    const char* locale;
    bool expected;
  };
  for (const Case& c : {Case{true, "en-US", true}, Case{false, "en-US", false}, Case{false, "de", true},
                        Case{true, "de", true}, Case{false, "en-GB", true}, Case{false, "ja", true},
                        Case{false, "ko", false}, Case{false, "xx", false}}) {
    EXPECT_EQ(use24HourClock(c.desktop24, c.locale), c.expected) << c.locale << " " << c.desktop24;
  }
}

TEST(GlassPickers, TwelveHourWheelsHaveADayPeriodAndTheWheelOrderFollowsTheLocale) {
  struct Case {
    PickerMode mode;
    const char* locale;
    bool use24h;
    std::vector<std::string> selected;
  };
  // With a 12-hour clock 14:07 shows as 2, 07 and PM, with a 24-hour clock as 14 and 07. This date
  // is a Monday, which the combined date wheel spells out.
  const CivilDateTime at{2025, 3, 31, 14, 7};
  for (const Case& c : std::vector<Case>{
           {PickerMode::time, "en-US", false, {"2", "07", "PM"}},
           {PickerMode::time, "en-US", true, {"14", "07"}},
           {PickerMode::time, "de", true, {"14", "07"}},
           {PickerMode::date, "de", true, {"31", "März", "2025"}},
           {PickerMode::date, "ja", true, {"2025", "3月", "31"}},
           {PickerMode::dateAndTime, "en-US", false, {"Mon, Mar 31", "2", "07", "PM"}},
       }) {
    SCOPED_TRACE(std::string(c.locale) + (c.use24h ? " 24h" : " 12h"));
    // Built directly, without a window or a sheet. The clock format is passed in, so the desktop's
    // setting plays no part, and the callbacks stay empty because nothing is clicked.
    GlassPickerContent picker(
        {.mode = c.mode,
         .initial = at,
         .use24h = c.use24h,
         .localeTag = c.locale,
         .cancelLabel = "Cancel",
         .confirmLabel = "Done"},
        [] {}, [](CivilDateTime) {});
    EXPECT_EQ(selectedTexts(picker), c.selected);
  }
}

}  // namespace
}  // namespace velmora::widgets
