/*
 * Edits an event's all-day flag, start and length, and tells its owner about edits through hooks.
 * start_ holds the moment as epoch seconds and the two buttons merely display it: a picker
 * receives it as local fields, one half is replaced, and setStart turns the result back into
 * seconds. The length has no field of its own; the active row of the combo box is the state, read
 * by chosenDuration. After a change of flag or start, showWhen must run to bring labels and
 * visibility back in line.
 */
#include "clientcore/features/calendar/widgets/event_when_section.h"

#include <gtkmm/label.h>

#include <algorithm>
#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/local_dates.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/pickers/glass_pickers.h"
#include "clientcore/features/calendar/widgets/event_sheet_parts.h"
#include "engine/async/spawn.h"

namespace velmora::calendar {
namespace {

// Minutes, in list order. Each value in decimal text is also its row's id, which chosenDuration
// parses back, so the values must stay distinct.
constexpr int kDurations[] = {15, 30, 45, 60, 90, 120, 180, 240, 480};

}  // namespace

EventWhenSection::EventWhenSection(const widgets::ModalContext& modal, bool newEvent, EventWhen when,
                                   EventWhenHooks hooks)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      texts_(modal.texts),
      navigator_(modal.navigator),
      scope_(widgets::formatScopeOf(*texts_)),
      tag_(i18n::localeTagOf(scope_)),
      newEvent_(newEvent),
      allDay_(when.allDay),
      start_(when.start),
      hooks_(std::move(hooks)) {
  const AppLocalizations& t = *texts_;
  allDayTile_ = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.icon = widgets::Glyph::calendar,
                                     .title = t.dayViewTasksHeader(),
                                     .padding = widgets::Insets::symmetric(0, 8),
                                     .switchValue = allDay_,
                                     .onSwitchChanged = [this](bool on) {
                                       // The flag is stored before the hook runs, so a listener
                                       // that asks allDay() gets the new value. hooks_.changed is
                                       // called without a test and must be set, since an empty
                                       // std::function throws when called; dateMoved may be left
                                       // empty.
                                       allDay_ = on;
                                       allDayTile_->setSwitchValue(on);
                                       hooks_.changed();
                                       showWhen();
                                     }});
  widgets::setAutomationId(allDayTile_->target(), "calendar.eventSheet.allDay");
  pack_start(*allDayTile_, Gtk::PACK_SHRINK);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (Gtk::Button* button : {&dateButton_, &timeButton_}) {
    button->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
    row->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  }
  widgets::setAutomationId(dateButton_, "calendar.eventSheet.date");
  widgets::setAutomationId(timeButton_, "calendar.eventSheet.time");
  dateButton_.signal_clicked().connect([this] { engine::spawn(pickDate(), alive_, "event date"); });
  timeButton_.signal_clicked().connect([this] { engine::spawn(pickTime(), alive_, "event time"); });
  for (const int minutes : kDurations) duration_.append(std::to_string(minutes), durationText(minutes));
  chooseDuration(when.durationMinutes);
  // Connected after the list is filled and the first length chosen, so building the section
  // reports no change.
  duration_.signal_changed().connect([this] { hooks_.changed(); });
  widgets::setAccessibleName(duration_, t.dashboardCalendareventdetailsheetDurationLabel());
  row->pack_start(duration_, Gtk::PACK_SHRINK);
  pack_start(*eventFieldLabel(t.dashboardCalendareventdetailsheetDateLabel() + " · " +
                              t.dashboardCalendareventdetailsheetTimeLabel()),
             Gtk::PACK_SHRINK);
  pack_start(*row, Gtk::PACK_SHRINK);
  // A show_all on the enclosing sheet would reveal these two even for an all-day event. With the
  // flag set it skips them, which leaves their visibility to showWhen; the call below is therefore
  // what first shows them for a timed event.
  timeButton_.set_no_show_all(true);
  duration_.set_no_show_all(true);
  showWhen();
}

widgets::ModalContext EventWhenSection::modal() { return widgets::ModalContext{navigator_, texts_, *this}; }

std::chrono::system_clock::time_point EventWhenSection::start() const {
  return std::chrono::system_clock::time_point(std::chrono::seconds(start_));
}

std::optional<int> EventWhenSection::chosenDuration() const {
  const std::string id = duration_.get_active_id();
  // With no active row the id is empty and stoi would throw on it. The other ids were made by
  // std::to_string, so they parse.
  if (id.empty()) return std::nullopt;
  return std::stoi(id);
}

std::string EventWhenSection::durationText(int minutes) const {
  // 45 takes the minutes text, 120 becomes 2 hours, and 90 becomes 1 hour 30 minutes.
  if (minutes < 60) return texts_->commonDurationMinutes(minutes);
  if (minutes % 60 == 0) return texts_->commonDurationHours(minutes / 60);
  return texts_->commonDurationHoursMinutes(std::to_string(minutes / 60), std::to_string(minutes % 60));
}

// A length the list does not offer joins it.
void EventWhenSection::chooseDuration(int minutes) {
  const std::string id = std::to_string(minutes);
  duration_.set_active_id(id);
  // set_active_id changes nothing when no row has the id, so reading the id back shows whether the
  // length was found. 75, for example, is not offered: it is appended after 480 and then chosen,
  // and the row stays in the list afterwards.
  if (duration_.get_active_id() != id) {
    duration_.append(id, durationText(minutes));
    duration_.set_active_id(id);
  }
}

void EventWhenSection::setStart(int year, int month, int day, int hour, int minute) {
  // The arguments are local wall-clock fields. start_ is replaced before the hook runs, so a
  // listener reading start() or startSeconds() sees the new moment.
  start_ = std::chrono::duration_cast<std::chrono::seconds>(
               i18n::localInstant(year, month, day, hour, minute).time_since_epoch())
               .count();
  hooks_.changed();
  showWhen();
}

void EventWhenSection::apply(bool allDay, std::optional<int> durationMinutes,
                             std::optional<std::int64_t> start) {
  allDay_ = allDay;
  // showWhen does not touch the switch, so it is moved here.
  allDayTile_->setSwitchValue(allDay_);
  if (durationMinutes) chooseDuration(*durationMinutes);
  if (start) start_ = *start;
  showWhen();
}

void EventWhenSection::showWhen() {
  // An all-day event has neither a time of day nor a length.
  timeButton_.set_visible(!allDay_);
  // Hiding the list keeps its active row: chosenDuration still returns a length for an all-day
  // event, and switching back to a timed one shows the same length again.
  duration_.set_visible(!allDay_);
  dateButton_.set_label(i18n::formatShortDateWithYear(start(), tag_));
  timeButton_.set_label(i18n::formatClockTime(scope_, start()));
  // A long date (German, with the year) gives way before the row holds a compact window wide.
  for (Gtk::Button* button : {&dateButton_, &timeButton_}) {
    // Looked up after set_label, because a button constructed without text has no label child
    // before that.
    if (auto* label = dynamic_cast<Gtk::Label*>(button->get_child()))
      label->set_ellipsize(Pango::ELLIPSIZE_END);
  }
}

engine::Task<void> EventWhenSection::pickDate() {
  // The hour and minute read here are reused after the wait, so moving an event from 3 May 14:30
  // to 10 May gives 10 May 14:30.
  const i18n::LocalDateTime local = i18n::localDateTimeOf(start());
  widgets::CivilDateTime initial{local.year, local.month, local.day, local.hour, local.minute};
  widgets::DatePickerOptions options{.localeTag = tag_};
  if (newEvent_) {
    // A new event lies between today and a year ahead; an existing one may stand anywhere.
    const auto now = std::chrono::system_clock::now();
    const i18n::LocalDate first = i18n::localDateOf(now);
    // 365 days in seconds. When the span crosses a leap day the limit falls one date short of the
    // anniversary: from 1 March 2023 it is 29 February 2024.
    const i18n::LocalDate last = i18n::localDateOf(now + std::chrono::seconds(31536000));
    // The limits run from the first minute of today to the last minute of the final day, so the
    // clamp below leaves a start earlier today as it is. A start yesterday at 18:00 opens the
    // picker at today 00:00, but the event still keeps 18:00, since setStart takes the hour from
    // local.
    options.minimum = widgets::CivilDateTime{first.year, first.month, first.day, 0, 0};
    options.maximum = widgets::CivilDateTime{last.year, last.month, last.day, 23, 59};
    initial = std::clamp(initial, *options.minimum, *options.maximum);
  }
  engine::Task<std::optional<widgets::CivilDateTime>> picking =
      widgets::showGlassDatePicker(modal(), initial, std::move(options));
  const std::optional<widgets::CivilDateTime> chosen = co_await std::move(picking);
  if (!chosen) co_return;
  setStart(chosen->year, chosen->month, chosen->day, local.hour, local.minute);
  // Runs after setStart, so changed has already been called and start() gives the new date.
  // Neither pickTime nor apply calls it.
  if (hooks_.dateMoved) hooks_.dateMoved();
}

engine::Task<void> EventWhenSection::pickTime() {
  const i18n::LocalDateTime local = i18n::localDateTimeOf(start());
  engine::Task<std::optional<widgets::TimeOfDay>> picking =
      widgets::showGlassTimePicker(modal(), widgets::TimeOfDay{local.hour, local.minute},
                                   texts_->dashboardCalendareventdetailsheetTimeLabel(), tag_);
  const std::optional<widgets::TimeOfDay> chosen = co_await std::move(picking);
  if (!chosen) co_return;
  // The mirror of pickDate: the date is kept and the time replaced. A dismissed picker returns
  // above, without touching start_ or calling a hook.
  setStart(local.year, local.month, local.day, chosen->hour, chosen->minute);
}

}  // namespace velmora::calendar
