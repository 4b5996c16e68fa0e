/*
 * Edits weekly opening hours and booking hours, and lays out a row of three number fields.
 * DayHoursRows keeps its own list of hours: a switch or a picked time goes through change(), which
 * stores the new list, reports it and has the rows made again when the loop is idle.
 * BookingHoursBlock puts such rows under a switch and copies their changes back into its own list,
 * where an empty list means no custom hours. Deferred work holds a weak alive token, since the
 * widget may be gone by the time it runs. CalendarNumbersRow moves its children between one and
 * two lines as its width changes.
 */
#include "clientcore/features/receptionist/widgets/hours_editor.h"

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "clientcore/core/i18n/date_format_helpers.h"
#include "clientcore/core/i18n/format_scope.h"
#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/local_time_zone.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/clear_children.h"
#include "engine/async/spawn.h"

namespace velmora::receptionist {
namespace {

// Widths in GTK pixels. At 359 a day's times go on a line of their own, at 360 they stay beside
// its name.
constexpr int kNarrowBelow = 360;
constexpr int kNumbersInOneLineFrom = 480;

// Gives the instant of a wall clock time in the local zone. The GLib object is released here, so
// callers own nothing.
i18n::TimePoint localTime(int year, int month, int day, int hour, int minute) {
  GDateTime* local = utils::newLocalDateTime(year, month, day, hour, minute, 0);
  const gint64 seconds = g_date_time_to_unix(local);
  g_date_time_unref(local);
  return i18n::TimePoint(std::chrono::seconds(seconds));
}

i18n::FormatScope scopeOf(const AppLocalizations& texts, bool use24h) {
  return {.locale = i18n::parseLocaleTag(texts.localeName()), .use24h = use24h, .catalog = &texts};
}

// The weekday's name in the screen's language: 1 January 2024 was a Monday.
std::string weekdayName(const AppLocalizations& texts, const std::string& day, bool full) {
  // The number also serves as the day of January 2024, so 3 gives the 3rd, a Wednesday. Zero marks
  // a day that is not known, whose stored text is returned unchanged.
  const int number = hours::weekdayNumber(day);
  if (number == 0) return day;
  // Noon keeps the instant well away from midnight, so a small shift of the clock cannot turn it
  // into a neighbouring day.
  const i18n::TimePoint noon = localTime(2024, 1, number, 12, 0);
  const std::string tag = i18n::localeTagOf(scopeOf(texts, false));
  return full ? i18n::formatWeekdayLong(noon, tag) : i18n::formatWeekday(noon, tag);
}

// Only the clock time is shown; the date is there because the formatter needs a complete instant.
std::string displayTime(const AppLocalizations& texts, bool use24h, hours::HourMinute time) {
  return i18n::formatClockTime(scopeOf(texts, use24h), localTime(2024, 1, 1, time.hour, time.minute));
}

}  // namespace

DayHoursRows::DayHoursRows(std::shared_ptr<const AppLocalizations> texts, DayHoursRowsOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), texts_(std::move(texts)), options_(std::move(options)) {
  widgets::setAutomationId(*this, options_.automationId);
  rebuild();
}

void DayHoursRows::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool narrow = allocation.get_width() < kNarrowBelow;
  // Rebuilding the rows leads to another allocation, so without this test each one would ask for
  // the next. Only crossing the limit goes further.
  if (narrow == narrow_) return;
  narrow_ = narrow;
  // Not from inside the allocation of the rows themselves.
  const engine::AliveToken::Weak alive = alive_.weak();
  Glib::signal_idle().connect_once([this, alive] {
    if (alive) rebuild();
  });
}

// Goes through the fixed list of weekdays rather than the stored hours, so a day without an entry
// still gets a row, open or closed as closedByDefault says.
void DayHoursRows::rebuild() {
  widgets::clear(*this);
  for (std::string_view day : hours::kWeekdays)
    pack_start(*row(hours::shownDay(options_.hours, day, options_.closedByDefault)), Gtk::PACK_SHRINK);
  show_all();
}

// The list is replaced before the callback runs, so the listener and the later rebuild see the
// same hours. The rebuild is put off because the call can come from a switch inside the rows it
// would destroy.
void DayHoursRows::change(const DayHours& day) {
  options_.hours = options_.changedDayLast ? hours::withDayHoursLast(options_.hours, day)
                                           : hours::withDayHours(options_.hours, day);
  if (options_.onChanged) options_.onChanged(options_.hours);
  const engine::AliveToken::Weak alive = alive_.weak();
  Glib::signal_idle().connect_once([this, alive] {
    if (alive) rebuild();
  });
}

Gtk::Widget* DayHoursRows::timeField(const DayHours& day, bool opening) {
  const AppLocalizations& t = *texts_;
  const std::string label = opening ? t.inboundAgentHoursOpen() : t.inboundAgentHoursClose();
  const std::string& stored = opening ? day.open : day.close;
  // The dereference relies on both default constants being valid times; a stored text that cannot
  // be parsed takes the other path, as an empty optional.
  const hours::HourMinute fallback = *hours::parseHm(opening ? hours::kDefaultOpen : hours::kDefaultClose);
  const std::optional<hours::HourMinute> parsed = hours::parseHm(stored);
  auto* field = Gtk::make_managed<Gtk::Button>();
  field->get_style_context()->add_class(std::string(theme::css::kOutlinedButton));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* caption = Gtk::make_managed<Gtk::Label>(label);
  caption->set_xalign(0);
  theme::applyTextRole(*caption, theme::TextRole::labelSmall);
  caption->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
  // A time the service sent that is no time is shown as it came; an empty one shows the default as a hint.
  const std::string shown = parsed ? displayTime(t, options_.use24h, *parsed) : stored;
  auto* value =
      Gtk::make_managed<Gtk::Label>(shown.empty() ? displayTime(t, options_.use24h, fallback) : shown);
  value->set_xalign(0);
  value->get_style_context()->add_class(
      std::string(shown.empty() ? theme::css::kTextSecondary : theme::css::kTextPrimary));
  content->pack_start(*caption, Gtk::PACK_SHRINK);
  content->pack_start(*value, Gtk::PACK_SHRINK);
  field->add(*content);
  widgets::setAccessibleName(
      *field, label + " " + weekdayName(t, day.day, true) + ", " + (shown.empty() ? std::string() : shown));
  widgets::setAutomationId(*field, options_.automationId + "." + day.day + (opening ? ".open" : ".close"));
  // The picker opens at the stored time, or at the default when there is none that can be read.
  // Day and start are captured by value because the arguments of this function are gone by the
  // time of a click.
  field->signal_clicked().connect([this, day, opening, start = parsed.value_or(fallback), label] {
    if (!options_.pickTime) return;
    // The coroutine takes what it needs as parameters, which are copied into its frame. Captures
    // would sit in the temporary lambda and dangle after the first suspension.
    engine::spawn(
        [](DayHoursRows* self, engine::AliveToken::Weak alive, DayHours day, bool opening,
           engine::Task<std::optional<hours::HourMinute>> picking) -> engine::Task<void> {
          const std::optional<hours::HourMinute> picked = co_await std::move(picking);
          // The rows may have been destroyed while the picker was open, so the token is tested
          // after the wait and before self is used. No picked time leaves the hours alone.
          if (picked && alive) self->change(hours::withTime(day, opening, *picked));
        }(this, alive_.weak(), day, opening, options_.pickTime(start, label)),
        alive_, "pick a time");
  });
  return field;
}

Gtk::Widget* DayHoursRows::row(const DayHours& day) {
  const AppLocalizations& t = *texts_;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* name = Gtk::make_managed<Gtk::Label>(weekdayName(t, day.day, false));
  name->set_xalign(0);
  // A common minimum width lines up what follows the short day names.
  name->set_size_request(48, -1);
  theme::applyTextRole(*name, theme::TextRole::titleSmall);
  line->pack_start(*name, Gtk::PACK_SHRINK);
  auto* times = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  times->set_homogeneous(true);
  if (day.closed) {
    auto* closed = Gtk::make_managed<Gtk::Label>(t.inboundAgentHoursClosed());
    closed->set_xalign(0);
    closed->get_style_context()->add_class(std::string(theme::css::kTextSecondary));
    line->pack_start(*closed, Gtk::PACK_EXPAND_WIDGET);
  } else {
    times->pack_start(*timeField(day, true), Gtk::PACK_EXPAND_WIDGET);
    times->pack_start(*timeField(day, false), Gtk::PACK_EXPAND_WIDGET);
    if (narrow_) {
      // The times go below in the narrow form, so an empty box fills their place on this line.
      line->pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);
    } else {
      line->pack_start(*times, Gtk::PACK_EXPAND_WIDGET);
    }
  }
  auto* open = Gtk::make_managed<Gtk::Switch>();
  open->set_active(!day.closed);
  open->set_valign(Gtk::ALIGN_CENTER);
  widgets::setAccessibleName(*open, t.inboundAgentHoursDayOpen(weekdayName(t, day.day, true)));
  widgets::setAutomationId(*open, options_.automationId + "." + day.day + ".switch");
  // Connected after set_active(), so building a row does not report a change. The captured day is
  // the one this row was built from, and each change replaces the row.
  open->property_active().signal_changed().connect(
      [this, open, day] { change(hours::switchedOn(day, open->get_active())); });
  line->pack_end(*open, Gtk::PACK_SHRINK);
  row->pack_start(*line, Gtk::PACK_SHRINK);
  if (!day.closed && narrow_) row->pack_start(*times, Gtk::PACK_SHRINK);
  widgets::setAutomationId(*row, options_.automationId + "." + day.day);
  return row;
}

BookingHoursBlock::BookingHoursBlock(std::shared_ptr<const AppLocalizations> texts,
                                     BookingHoursOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), texts_(std::move(texts)), options_(std::move(options)) {
  widgets::setAutomationId(*this, options_.automationId);
  rebuild();
}

void BookingHoursBlock::rebuild() {
  widgets::clear(*this);
  const AppLocalizations& t = *texts_;
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* title = Gtk::make_managed<Gtk::Label>(t.inboundAgentCustomBookingHours());
  title->set_xalign(0);
  line->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  auto* custom = Gtk::make_managed<Gtk::Switch>();
  custom->set_active(!options_.hours.empty());
  custom->set_valign(Gtk::ALIGN_CENTER);
  widgets::setAccessibleName(*custom, t.inboundAgentCustomBookingHours());
  widgets::setAutomationId(*custom, options_.automationId + ".switch");
  custom->property_active().signal_changed().connect([this, custom] {
    // Switching on starts from the base hours. Switching off empties the list, so custom days
    // entered before do not come back when it is switched on again.
    options_.hours = custom->get_active() ? hours::customHoursStart(options_.base) : std::vector<DayHours>{};
    if (options_.onChanged) options_.onChanged(options_.hours);
    // The switch sending this signal is cleared by the rebuild, so that has to wait until the
    // handler is done.
    const engine::AliveToken::Weak alive = alive_.weak();
    Glib::signal_idle().connect_once([this, alive] {
      if (alive) rebuild();
    });
  });
  line->pack_end(*custom, Gtk::PACK_SHRINK);
  pack_start(*line, Gtk::PACK_SHRINK);
  if (!options_.hours.empty()) {
    // The rows work on a copy of the hours. Their callback brings this block's list up to date
    // before passing the change on, so a later rebuild of the block does not bring back old times.
    // The block itself is not rebuilt here, as the rows redraw themselves.
    pack_start(*Gtk::make_managed<DayHoursRows>(
                   texts_, DayHoursRowsOptions{.hours = options_.hours,
                                               .closedByDefault = true,
                                               .changedDayLast = true,
                                               .use24h = options_.use24h,
                                               .automationId = options_.automationId + ".days",
                                               .pickTime = options_.pickTime,
                                               .onChanged =
                                                   [this](std::vector<DayHours> next) {
                                                     options_.hours = next;
                                                     if (options_.onChanged)
                                                       options_.onChanged(std::move(next));
                                                   }}),
               Gtk::PACK_SHRINK);
  }
  show_all();
}

CalendarNumbersRow::CalendarNumbersRow(Gtk::Widget& first, Gtk::Widget& second, Gtk::Widget& third)
    : first_(&first), second_(&second), third_(&third) {
  set_column_homogeneous(true);
  set_column_spacing(8);
  attach(first, 0, 0);
  attach(second, 1, 0);
  attach(third, 2, 0);
}

// Moves the children by their grid properties instead of removing and attaching them, so they keep
// their state and focus. In two lines the second and third fields go to columns 0 and 1 of the
// lower line.
void CalendarNumbersRow::place(bool oneLine) {
  oneLine_ = oneLine;
  const auto put = [this](Gtk::Widget* child, int left, int top, int width) {
    // The C call reads pairs of names and integers up to the closing nullptr.
    gtk_container_child_set(GTK_CONTAINER(gobj()), child->gobj(), "left-attach", left, "top-attach", top,
                            "width", width, nullptr);
  };
  // Two columns below the width (the first field spans both), three from it.
  put(first_, 0, 0, oneLine ? 1 : 2);
  put(second_, oneLine ? 1 : 0, oneLine ? 0 : 1, 1);
  put(third_, oneLine ? 2 : 1, oneLine ? 0 : 1, 1);
  set_row_spacing(oneLine ? 0 : 12);
}

// The columns are equally wide, so the neediest child sets the width of them all.
int CalendarNumbersRow::widestMinimum() const {
  int widest = 0;
  for (const Gtk::Widget* child : {first_, second_, third_}) {
    int minimum = 0;
    int natural = 0;
    child->get_preferred_width(minimum, natural);
    widest = std::max(widest, minimum);
  }
  return widest;
}

void CalendarNumbersRow::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int widestNatural = 0;
  for (const Gtk::Widget* child : {first_, second_, third_}) {
    int childMinimum = 0;
    int childNatural = 0;
    child->get_preferred_width(childMinimum, childNatural);
    widestNatural = std::max(widestNatural, childNatural);
  }
  // Asks only for the room of two lines, so that the row never holds a narrow window wide.
  minimum = 2 * widestMinimum() + 8;
  // Three columns have two gaps, hence 16. The natural width may not be less than the minimum, so
  // it is raised to it where needed.
  natural = std::max(minimum, 3 * widestNatural + 16);
}

void CalendarNumbersRow::on_size_allocate(Gtk::Allocation& allocation) {
  // The form is chosen before the grid places its children, so they never get less than they need.
  const bool oneLine = allocation.get_width() >= std::max(kNumbersInOneLineFrom, 3 * widestMinimum() + 16);
  if (oneLine != oneLine_) place(oneLine);
  Gtk::Grid::on_size_allocate(allocation);
}

}  // namespace velmora::receptionist
