/*
 * Works in one of two ways, fixed at construction: with an event it shows a read-only tile,
 * without one a button that opens the recurrence picker. Each rule the picker reports goes through
 * choose(), which stores it, tells the sheet through the hooks and renews the button's label. A
 * move of the start's date comes back from outside through startDateMoved().
 */
#include "clientcore/features/calendar/widgets/event_recurrence_section.h"

#include <gtkmm/scrolledwindow.h>

#include <optional>
#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_dialogs.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/features/calendar/state/event_sheet_rules.h"
#include "clientcore/features/calendar/widgets/event_sheet_parts.h"
#include "clientcore/features/calendar/widgets/recurrence_picker.h"
#include "engine/async/spawn.h"

namespace velmora::calendar {

// The navigator is kept by reference and has to outlive the section. tag_ is computed from texts_,
// which works because texts_ is declared, and so initialized, before it.
EventRecurrenceSection::EventRecurrenceSection(const widgets::ModalContext& modal,
                                               const CalendarSource* event, EventRecurrenceHooks hooks)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(modal.texts),
      navigator_(modal.navigator),
      tag_(i18n::localeTagOf(widgets::formatScopeOf(*texts_))),
      hooks_(std::move(hooks)) {
  if (event) {
    buildSeries(*event);
    return;
  }
  repeat_.get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
  widgets::setAutomationId(repeat_, "calendar.eventSheet.repeat");
  repeat_.signal_clicked().connect([this] { engine::spawn(pick(), alive_, "event repeat"); });
  pack_start(*eventFieldLabel(texts_->dashboardCalendareventdetailsheetRepeatTitle()), Gtk::PACK_SHRINK);
  pack_start(repeat_, Gtk::PACK_SHRINK);
  showRule();
}

// Does not test isRecurring itself, so the caller asks shownFor() first. A missing and an empty
// display text both give the general wording.
void EventRecurrenceSection::buildSeries(const CalendarSource& event) {
  const AppLocalizations& t = *texts_;
  const std::string rule = event.recurrenceDisplay && !event.recurrenceDisplay->empty()
                               ? *event.recurrenceDisplay
                               : t.dashboardCalendareventdetailsheetRecurringEventFallback();
  auto* repeats = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{
             .icon = widgets::Glyph::repeat,
             .title = t.dashboardActionItemTileRepeats(),
             .subtitle = event.isRecurringException()
                             ? t.profileNumbersStatusPair(rule, t.calendarEventEditedOccurrence())
                             : rule});
  widgets::setAutomationId(*repeats, "calendar.eventSheet.repeats");
  pack_start(*repeats, Gtk::PACK_SHRINK);
}

widgets::ModalContext EventRecurrenceSection::modal() {
  return widgets::ModalContext{navigator_, texts_, *this};
}

void EventRecurrenceSection::showRule() {
  repeat_.set_label(rule_.frequency == RecurrenceFrequency::none ? texts_->recurrencePickerNone()
                                                                 : rule_.toDisplayString(*texts_, tag_));
}

// The rule is stored before the hooks run, so a hook that calls rule() gets the new one. moveStart
// must not lead back to startDateMoved(), which would empty the weekly days just chosen.
void EventRecurrenceSection::choose(const RecurrenceConfig& next) {
  rule_ = next;
  hooks_.changed();
  if (next.frequency == RecurrenceFrequency::weekly && !next.byDay.empty()) {
    const i18n::LocalDateTime local = i18n::localDateTimeOf(hooks_.start());
    // The search runs from the present moment, not from the start's date, and keeps the time of
    // day: a start at 09:30 moves to the found day at 09:30. If no day is found the start stays.
    if (const std::optional<i18n::LocalDate> day =
            closestFutureDate(next.byDay, local.hour, local.minute, std::chrono::system_clock::now()))
      hooks_.moveStart(day->year, day->month, day->day, local.hour, local.minute);
  }
  showRule();
}

// Runs no hook, since the caller has made the change. Rules that are not weekly stay as they are.
void EventRecurrenceSection::startDateMoved() {
  if (rule_.frequency != RecurrenceFrequency::weekly) return;
  rule_ = rule_.copyWith({.byDay = std::vector<int>{}});
  showRule();
}

engine::Task<void> EventRecurrenceSection::pick() {
  engine::AliveToken::Weak alive = alive_.weak();
  widgets::ModalContext context = modal();
  // Read once as the sheet opens: the picker keeps this date even when a rule it reports moves the
  // start.
  const std::chrono::system_clock::time_point eventDate = hooks_.start();
  engine::Task<std::optional<bool>> sheet = widgets::showAppBottomSheet<bool>(
      context,
      [this, alive, context, eventDate](engine::DialogHandle) -> Gtk::Widget* {
        auto* picker = Gtk::make_managed<RecurrencePicker>(context.texts, context.navigator, rule_, eventDate,
                                                           [this, alive](const RecurrenceConfig& next) {
                                                             // The picker can report after the section is gone;
                                                             // choose() would then work on a destroyed object.
                                                             if (!alive.alive()) return;
                                                             choose(next);
                                                           });
        picker->set_margin_start(16);
        picker->set_margin_end(16);
        picker->set_margin_bottom(16);
        widgets::setAutomationId(*picker, "calendar.eventSheet.recurrencePicker");
        auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
        // The width follows the picker and the height is its natural one, so scrolling starts only
        // when the sheet cannot hold it.
        scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        scroll->set_propagate_natural_height(true);
        scroll->add(*picker);
        scroll->show_all();
        return scroll;
      },
      widgets::BottomSheetOptions{.maxHeightFactor = 0.6,
                                  .title = texts_->dashboardCalendareventdetailsheetRepeatTitle()});
  // The sheet's result is dropped, because the rules have already arrived through the callback.
  co_await std::move(sheet);
}

}  // namespace velmora::calendar
