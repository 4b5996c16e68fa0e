/*
 * Edits a repeat rule by holding it in rule_ and rebuilding the whole set of controls from it
 * after each edit. A control leads to a setter, which makes a changed copy of the rule and gives
 * it to update; update stores it, renders, and then notifies the owner. Because rendering removes
 * the very control that was used, the controls that edit the rule directly put their setter off to
 * an idle callback. The count and the end date are instead asked for in dialogs, awaited in
 * coroutines that call the setter once answered.
 */
#include "clientcore/features/calendar/widgets/recurrence_picker.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>
#include <sigc++/adaptors/track_obj.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <algorithm>

#include "clientcore/core/i18n/calendar_days.h"
#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/number_format_helpers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/core/widgets/wrap_box.h"
#include "engine/async/spawn.h"

namespace velmora::calendar {

namespace css = theme::css;
using theme::TextRole;
using Clock = std::chrono::system_clock;

namespace {

Gtk::Label* sectionLabel(const std::string& text) {
  Gtk::Label* label = widgets::makeDomainLabel(text, TextRole::labelLarge, css::kTextSecondary);
  label->set_margin_top(8);
  return label;
}

// The locale's first day of the week, 0 = Sunday.
int firstWeekday(const std::string& tag) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::Locale(tag.c_str()), status));
  // When ICU has no calendar to give, the week starts on Sunday.
  if (U_FAILURE(status) || !calendar) return 0;
  // ICU counts Sunday as 1 up to Saturday as 7, so a Monday start comes out as 2 - 1 = 1.
  return static_cast<int>(calendar->getFirstDayOfWeek(status)) - UCAL_SUNDAY;
}

}  // namespace

RecurrencePicker::RecurrencePicker(std::shared_ptr<const AppLocalizations> texts,
                                   engine::RootNavigator& navigator, RecurrenceConfig rule,
                                   Clock::time_point eventDate,
                                   std::function<void(const RecurrenceConfig&)> changed)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      texts_(std::move(texts)),
      navigator_(navigator),
      rule_(std::move(rule)),
      eventDate_(eventDate),
      changed_(std::move(changed)) {
  widgets::setAutomationId(*this, "recurrence.picker");
  // Renders directly rather than through update, so creating the picker does not report a change.
  // The navigator is held by reference and must outlive the picker.
  render();
}

void RecurrencePicker::update(RecurrenceConfig next) {
  // The owner is told last, when the rule is stored and the controls already match it. It receives
  // a reference to rule_ itself, which the next edit overwrites, so an owner that keeps the rule
  // needs its own copy.
  rule_ = std::move(next);
  render();
  if (changed_) changed_(rule_);
}

void RecurrencePicker::chooseFrequency(RecurrenceFrequency frequency) {
  RecurrenceConfig::Changes changes{.frequency = frequency};
  // A switch to weekly starts with no weekday picked, while monthly starts on the event's own
  // local day of the month: an event on the 17th repeats on the 17th.
  if (frequency == RecurrenceFrequency::weekly) changes.byDay = std::vector<int>{};
  if (frequency == RecurrenceFrequency::monthly) changes.byMonthDay = i18n::localFields(eventDate_).day;
  update(rule_.copyWith(changes));
}

void RecurrencePicker::toggleDay(int day) {
  // Works on a copy, so rule_ stays unchanged until update. With 1 and 3 picked, toggling 5 gives
  // 1, 3, 5, and toggling 3 gives 1 alone. Removing the last day is allowed and leaves the list
  // empty.
  std::vector<int> days = rule_.byDay;
  if (const auto found = std::find(days.begin(), days.end(), day); found != days.end()) {
    days.erase(found);
  } else {
    days.push_back(day);
  }
  // Keeps the list in weekday order, 0 for Sunday, so the same days give the same rule in whatever
  // order they were clicked.
  std::sort(days.begin(), days.end());
  update(rule_.copyWith({.byDay = days}));
}

void RecurrencePicker::setInterval(int interval) { update(rule_.copyWith({.interval = interval})); }
// A rule ends never, after a count or on a date. This setter and the next two each clear the ends
// they do not set, so an edit does not leave a count and a date side by side.
void RecurrencePicker::setNever() { update(rule_.copyWith({.clearCount = true, .clearUntil = true})); }
void RecurrencePicker::setCount(int count) { update(rule_.copyWith({.clearUntil = true, .count = count})); }
void RecurrencePicker::setUntil(Clock::time_point until) {
  update(rule_.copyWith({.clearCount = true, .until = until}));
}

void RecurrencePicker::render() {
  const AppLocalizations& t = *texts_;
  const std::string tag = i18n::localeTagOf(widgets::formatScopeOf(t));
  // The render functions below only append, so without this each edit would add a second set of
  // controls under the first.
  widgets::clear(*this);
  pack_start(*sectionLabel(t.dashboardCalendareventdetailsheetRepeatTitle()), Gtk::PACK_SHRINK);
  renderFrequencies();
  // A rule that does not repeat has no interval, days, end or summary. New GTK widgets start
  // hidden, which is why this early return needs its own show_all.
  if (rule_.frequency == RecurrenceFrequency::none) {
    show_all();
    return;
  }
  renderInterval();
  if (rule_.frequency == RecurrenceFrequency::weekly) renderDays();
  renderEnds();
  Gtk::Label* summary =
      widgets::makeDomainLabel(rule_.toDisplayString(t, tag), TextRole::bodySmall, css::kTextSecondary);
  // The sentence is rewritten by edits made elsewhere in the picker, so it is a live region for
  // screen readers to announce without the focus moving to it.
  widgets::markLiveRegion(*summary);
  widgets::setAutomationId(*summary, "recurrence.summary");
  pack_start(*summary, Gtk::PACK_SHRINK);
  show_all();
}

// The frequency chips: none, daily, weekly, monthly, yearly.
void RecurrencePicker::renderFrequencies() {
  const AppLocalizations& t = *texts_;
  auto* frequencies = Gtk::make_managed<widgets::WrapBox>(8, 8);
  const std::pair<RecurrenceFrequency, std::string> chips[] = {
      {RecurrenceFrequency::none, t.recurrencePickerNone()},
      {RecurrenceFrequency::daily, t.recurrencePickerDaily()},
      {RecurrenceFrequency::weekly, t.recurrencePickerWeekly()},
      {RecurrenceFrequency::monthly, t.recurrencePickerMonthly()},
      {RecurrenceFrequency::yearly, t.recurrencePickerYearly()}};
  for (const auto& [frequency, label] : chips) {
    // Captured by value, since the chips array is gone by the time a tap arrives.
    const RecurrenceFrequency chosen = frequency;
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{
               .label = label, .selected = rule_.frequency == frequency, .onTap = [this, chosen] {
                 // Choosing re-renders, which would remove this chip in the middle of its own tap
                 // handler. The idle callback lets the handler finish first, and track_obj turns
                 // the call into nothing if the picker is destroyed before it runs. The interval,
                 // weekday and never controls do the same.
                 Glib::signal_idle().connect_once(
                     sigc::track_obj([this, chosen] { chooseFrequency(chosen); }, *this));
               }});
    // A frequency whose name is empty gets the id ending in none, rather than one that stops at
    // the dot.
    widgets::setAutomationId(*chip, "recurrence.frequency." + (recurrenceFrequencyName(frequency).empty()
                                                                   ? std::string("none")
                                                                   : recurrenceFrequencyName(frequency)));
    frequencies->append(*chip);
  }
  pack_start(*frequencies, Gtk::PACK_SHRINK);
}

// Every n periods, 1 to 15.
void RecurrencePicker::renderInterval() {
  const AppLocalizations& t = *texts_;
  const i18n::FormatScope scope = widgets::formatScopeOf(t);
  auto* every = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  every->pack_start(*widgets::makeDomainLabel(t.dashboardRecurrencepickerEveryLabel(), TextRole::bodyMedium,
                                              css::kTextPrimary),
                    Gtk::PACK_SHRINK);
  auto* interval = Gtk::make_managed<Gtk::ComboBoxText>();
  for (int n = 1; n <= 15; ++n) {
    std::string label;
    // The wording follows the period, so 2 reads as two weeks in a weekly rule and two months in a
    // monthly one. render returns before this for a rule without a frequency, so that case just
    // completes the switch.
    switch (rule_.frequency) {
      case RecurrenceFrequency::daily:
        label = t.recurrencePickerIntervalDays(n);
        break;
      case RecurrenceFrequency::weekly:
        label = t.recurrencePickerIntervalWeeks(n);
        break;
      case RecurrenceFrequency::monthly:
        label = t.recurrencePickerIntervalMonths(n);
        break;
      case RecurrenceFrequency::yearly:
        label = t.recurrencePickerIntervalYears(n);
        break;
      case RecurrenceFrequency::none:
        label = i18n::formatCount(scope, n);
        break;
    }
    interval->append(std::to_string(n), label);
  }
  // The id must match one of the 15 rows or nothing would be active. A rule with an interval of 20
  // therefore shows 15, and rule_ keeps its 20 until another row is chosen.
  interval->set_active_id(std::to_string(std::clamp(rule_.interval, 1, 15)));
  widgets::setAccessibleName(*interval, t.dashboardRecurrencepickerEveryLabel());
  widgets::setAutomationId(*interval, "recurrence.interval");
  // Connected after the active row is set, so rendering does not count as a choice. The comparison
  // below spares a rebuild when the row matches the rule already.
  interval->signal_changed().connect([this, interval] {
    const int chosen = std::stoi(interval->get_active_id());
    if (chosen != rule_.interval)
      Glib::signal_idle().connect_once(sigc::track_obj([this, chosen] { setInterval(chosen); }, *this));
  });
  every->pack_start(*interval, Gtk::PACK_SHRINK);
  pack_start(*every, Gtk::PACK_SHRINK);
}

// The weekdays of a weekly rule, from the locale's first day of the week.
void RecurrencePicker::renderDays() {
  const AppLocalizations& t = *texts_;
  const std::string tag = i18n::localeTagOf(widgets::formatScopeOf(t));
  pack_start(*sectionLabel(t.dashboardRecurrencepickerOnLabel()), Gtk::PACK_SHRINK);
  auto* days = Gtk::make_managed<widgets::WrapBox>(6, 6);
  const int first = firstWeekday(tag);
  for (int i = 0; i < 7; ++i) {
    // Turns the column into a weekday with 0 for Sunday: a week starting on Monday (1) runs 1, 2,
    // 3, 4, 5, 6, 0. The same number is used in byDay and in the automation id.
    const int day = (first + i) % 7;
    // 7 January 2024 was a Sunday, so adding the weekday lands on a date with that weekday: 3
    // gives 10 January, a Wednesday. The date serves only as something to format.
    const Clock::time_point sample = i18n::localTime({.year = 2024, .month = 1, .day = 7 + day, .hour = 12});
    auto* button = Gtk::make_managed<Gtk::ToggleButton>(i18n::formatWeekday(sample, tag));
    button->set_active(std::find(rule_.byDay.begin(), rule_.byDay.end(), day) != rule_.byDay.end());
    button->set_size_request(40, 40);
    widgets::setAccessibleName(*button, i18n::formatFullDate(sample, tag));
    widgets::setAutomationId(*button, "recurrence.day." + std::to_string(day));
    // Connected after set_active. In the other order, showing a day as picked would itself queue a
    // toggle that removes it again, on every render.
    button->signal_toggled().connect([this, day] {
      Glib::signal_idle().connect_once(sigc::track_obj([this, day] { toggleDay(day); }, *this));
    });
    days->append(*button);
  }
  pack_start(*days, Gtk::PACK_SHRINK);
}

// How the rule ends: never, after a number of occurrences, or on a date.
void RecurrencePicker::renderEnds() {
  const AppLocalizations& t = *texts_;
  const std::string tag = i18n::localeTagOf(widgets::formatScopeOf(t));
  pack_start(*sectionLabel(t.dashboardRecurrencepickerEndsLabel()), Gtk::PACK_SHRINK);
  auto* ends = Gtk::make_managed<widgets::WrapBox>(8, 8);
  auto* never = Gtk::make_managed<widgets::AppChip>(
      t, widgets::AppChipOptions{
             .label = t.recurrencePickerNever(), .selected = !rule_.count && !rule_.until, .onTap = [this] {
               Glib::signal_idle().connect_once(sigc::track_obj([this] { setNever(); }, *this));
             }});
  widgets::setAutomationId(*never, "recurrence.ends.never");
  ends->append(*never);
  auto* count = Gtk::make_managed<widgets::AppChip>(
      t,
      widgets::AppChipOptions{.label = rule_.count ? t.dashboardRecurrencepickerAfterOccurrences(*rule_.count)
                                                   : t.dashboardRecurrencepickerNumberOfOccurrences(),
                              .selected = rule_.count.has_value(),
                              .onTap = [this] { engine::spawn(pickCount(), alive_, "count picker"); }});
  widgets::setAutomationId(*count, "recurrence.ends.count");
  ends->append(*count);
  auto* until = Gtk::make_managed<widgets::AppChip>(
      t, widgets::AppChipOptions{.label = rule_.until ? t.dashboardRecurrencepickerUntilDate(
                                                            i18n::formatShortDateWithYear(*rule_.until, tag))
                                                      : t.dateRangePickerEndDate(),
                                 .selected = rule_.until.has_value(),
                                 .onTap = [this] { engine::spawn(pickUntil(), alive_, "end date picker"); }});
  widgets::setAutomationId(*until, "recurrence.ends.until");
  ends->append(*until);
  pack_start(*ends, Gtk::PACK_SHRINK);
}

engine::Task<void> RecurrencePicker::pickCount() {
  const AppLocalizations& t = *texts_;
  // A draft shared by the dialog's handlers, starting at 10 when the rule has no count. rule_ is
  // not touched while the buttons are pressed, so cancelling has nothing to undo.
  auto count = std::make_shared<int>(rule_.count.value_or(10));
  const auto build = [count, &t](engine::DialogHandle handle) -> Gtk::Widget* {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    Gtk::Label* title = widgets::makeDomainLabel(t.dashboardRecurrencepickerNumberOfOccurrences(),
                                                 TextRole::titleLarge, css::kTextPrimary);
    widgets::markHeading(*title);
    column->pack_start(*title, Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    row->set_halign(Gtk::ALIGN_CENTER);
    auto* minus = Gtk::make_managed<Gtk::Button>();
    minus->set_image(*widgets::makeGlyph(widgets::Glyph::minus, 20));
    minus->set_tooltip_text(t.recurrencePickerDecrease());
    widgets::setAccessibleName(*minus, t.recurrencePickerDecrease());
    Gtk::Label* number = widgets::makeDomainLabel(std::to_string(*count), TextRole::headlineSmall,
                                                  css::kTextPrimary, {.tabular = true});
    widgets::markLiveRegion(*number);
    auto* plus = Gtk::make_managed<Gtk::Button>();
    plus->set_image(*widgets::makeGlyph(widgets::Glyph::plus, 20));
    plus->set_tooltip_text(t.recurrencePickerIncrease());
    widgets::setAccessibleName(*plus, t.recurrencePickerIncrease());
    // Brings the number and both buttons in line with the draft: minus goes insensitive at 1 and
    // plus at 999. The captured widgets belong to the same column as the buttons that call it.
    const auto refresh = [count, minus, plus, number] {
      number->set_text(std::to_string(*count));
      minus->set_sensitive(*count > 1);
      plus->set_sensitive(*count < 999);
    };
    minus->signal_clicked().connect([count, refresh] {
      *count = std::max(1, *count - 1);
      refresh();
    });
    plus->signal_clicked().connect([count, refresh] {
      *count = std::min(999, *count + 1);
      refresh();
    });
    // Needed once before any click, or a rule that already has a count of 1 would open with minus
    // enabled.
    refresh();
    row->pack_start(*minus, Gtk::PACK_SHRINK);
    row->pack_start(*number, Gtk::PACK_SHRINK);
    row->pack_start(*plus, Gtk::PACK_SHRINK);
    column->pack_start(*row, Gtk::PACK_SHRINK);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    buttons->set_halign(Gtk::ALIGN_END);
    Gtk::Button* cancel = widgets::dialogCancelButton(t.commonCancel());
    // Closes without a value, which reaches the wait below as an empty optional and leaves the
    // rule as it was.
    cancel->signal_clicked().connect([handle] { handle.close(); });
    auto* done = Gtk::make_managed<Gtk::Button>(t.commonDone());
    theme::setCssClass(*done, css::kTextButton);
    // The value has to be an int inside the std::any, to match the type that showAppDialog is
    // asked for.
    done->signal_clicked().connect([handle, count] { handle.close(std::make_any<int>(*count)); });
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    buttons->pack_start(*done, Gtk::PACK_SHRINK);
    column->pack_start(*buttons, Gtk::PACK_SHRINK);
    column->show_all();
    return column;
  };
  engine::Task<std::optional<int>> dialog =
      widgets::showAppDialog<int>(widgets::ModalContext{navigator_, texts_, *this}, build);
  const std::optional<int> chosen = co_await std::move(dialog);
  if (chosen) setCount(*chosen);
}

engine::Task<void> RecurrencePicker::pickUntil() {
  const i18n::CivilDateTime start = i18n::localFields(eventDate_);
  // Dates are handled as day numbers, so adding days needs no care for month or year ends. With no
  // end date yet, the picker opens 30 days after the event: 10 March gives 9 April.
  const long first = widgets::daysFromCivil(start.year, start.month, start.day);
  widgets::CivilDateTime initial = widgets::civilFromDays(first + 30);
  if (rule_.until) {
    const i18n::CivilDateTime until = i18n::localFields(*rule_.until);
    // Only the date goes to the picker; the stored time of day is dropped, because the choice
    // below sets its own.
    initial = {until.year, until.month, until.day, 0, 0};
  }
  engine::Task<std::optional<widgets::CivilDateTime>> picking =
      widgets::showGlassDatePicker(widgets::ModalContext{navigator_, texts_, *this}, initial,
                                   widgets::DatePickerOptions{.minimum = widgets::civilFromDays(first),
                                                              .maximum = widgets::civilFromDays(first + 1825),
                                                              .title = texts_->dateRangePickerEndDate()});
  const std::optional<widgets::CivilDateTime> chosen = co_await std::move(picking);
  // The end is the last minute of the chosen day in local time, so an occurrence at 18:00 on that
  // day still falls before it. Stored as midnight, the end would come ahead of that occurrence. A
  // dismissed picker changes nothing.
  if (chosen)
    setUntil(i18n::localTime(
        {.year = chosen->year, .month = chosen->month, .day = chosen->day, .hour = 23, .minute = 59}));
}

}  // namespace velmora::calendar
