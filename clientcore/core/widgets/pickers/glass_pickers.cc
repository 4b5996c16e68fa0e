/*
 * Opens the picker body in a bottom sheet and returns a task for the chosen value. The public
 * functions differ in mode, bounds and title, and share one function that fills in the locale, the
 * clock and the button labels. The body works with a full date and time in every mode, so the
 * month and time pickers pass the result through a small coroutine that cuts it down to what their
 * callers asked for.
 */
#include "clientcore/core/widgets/pickers/glass_pickers.h"

#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/pickers/glass_picker_content.h"
#include "clientcore/core/widgets/pickers/picker_locale.h"

namespace velmora::widgets {
namespace {

engine::Task<std::optional<CivilDateTime>> showPicker(const ModalContext& context, PickerSetup setup,
                                                      std::string title) {
  // An empty tag falls back to the default formatting locale, and to English if that is empty too.
  // This has to happen before the clock is chosen, since that choice reads the tag.
  if (setup.localeTag.empty()) setup.localeTag = i18n::defaultFormattingLocale();
  if (setup.localeTag.empty()) setup.localeTag = "en";
  theme::AppTheme* theme = theme::AppTheme::of(context.from);
  // Without a theme the desktop setting counts as off, and the locale alone decides.
  setup.use24h = use24HourClock(theme && theme->desktop().always24HourClock(), setup.localeTag);
  setup.cancelLabel = context.texts->commonCancel();
  setup.confirmLabel = context.texts->commonDone();
  return showAppBottomSheet<CivilDateTime>(
      context,
      [setup](engine::DialogHandle handle) {
        // Cancel closes the sheet without a value and confirm closes it with one. The builder
        // holds its own copy of the setup, so it does not depend on this function's locals.
        return Gtk::make_managed<GlassPickerContent>(
            setup, [handle] { handle.close(); }, [handle](CivilDateTime chosen) { handle.close(chosen); });
      },
      {.maxHeightFactor = kPickerHeightFactor, .title = std::move(title)});
}

// The task is taken by value, so it lives in the coroutine's frame across the wait.
engine::Task<std::optional<CivilDateTime>> firstOfMonth(engine::Task<std::optional<CivilDateTime>> picked) {
  std::optional<CivilDateTime> value = co_await std::move(picked);
  if (!value) co_return std::nullopt;
  // The picker keeps the initial day and time until a wheel is turned, so they are reset here:
  // 2024-05-17 09:30 confirmed untouched gives 2024-05-01 00:00.
  co_return CivilDateTime{value->year, value->month, 1, 0, 0};
}

// Drops the date that the time picker carried along; a dismissed sheet stays an empty result.
engine::Task<std::optional<TimeOfDay>> timeOf(engine::Task<std::optional<CivilDateTime>> picked) {
  std::optional<CivilDateTime> value = co_await std::move(picked);
  if (!value) co_return std::nullopt;
  co_return TimeOfDay{value->hour, value->minute};
}

}  // namespace

engine::Task<std::optional<CivilDateTime>> showGlassDatePicker(const ModalContext& context,
                                                               CivilDateTime initial,
                                                               DatePickerOptions options) {
  // The caller's title wins over the translated default.
  const std::string title = options.title.value_or(context.texts->glassDatePickerSelectDate());
  return showPicker(context,
                    {.mode = PickerMode::date,
                     .initial = initial,
                     .minimum = options.minimum,
                     .maximum = options.maximum,
                     .localeTag = options.localeTag},
                    title);
}

engine::Task<std::optional<CivilDateTime>> showGlassMonthYearPicker(const ModalContext& context,
                                                                    CivilDateTime initial,
                                                                    std::string localeTag) {
  return firstOfMonth(showPicker(context,
                                 {.mode = PickerMode::monthYear, .initial = initial, .localeTag = localeTag},
                                 context.texts->glassDatePickerSelectMonth()));
}

engine::Task<std::optional<CivilDateTime>> showGlassDateTimePicker(const ModalContext& context,
                                                                   CivilDateTime initial,
                                                                   CivilDateTime minimum,
                                                                   CivilDateTime maximum, std::string title,
                                                                   std::string localeTag) {
  // Both bounds are always set here, so the day wheel may reach up to 3650 days either way instead
  // of 365.
  return showPicker(context,
                    {.mode = PickerMode::dateAndTime,
                     .initial = initial,
                     .minimum = minimum,
                     .maximum = maximum,
                     .localeTag = localeTag},
                    std::move(title));
}

engine::Task<std::optional<TimeOfDay>> showGlassTimePicker(const ModalContext& context, TimeOfDay initial,
                                                           std::optional<std::string> title,
                                                           std::string localeTag) {
  // The body needs a complete date, so today's stands in; the hour, minute and period wheels do
  // not change it, and timeOf discards it.
  CivilDateTime today = civilNow();
  today.hour = initial.hour;
  today.minute = initial.minute;
  return timeOf(showPicker(context, {.mode = PickerMode::time, .initial = today, .localeTag = localeTag},
                           title.value_or(context.texts->glassDatePickerSelectTime())));
}

}  // namespace velmora::widgets
