// The month grid of calendar_grids.h: the days of a month in weeks, with a dot per item.

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cmath>

#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/features/calendar/widgets/calendar_grids.h"
#include "clientcore/features/calendar/widgets/grid_drawing.h"

namespace velmora::calendar {
namespace {

using drawing::drawText;
using drawing::indicator;
using drawing::rightToLeft;
using drawing::setColor;

// Heights in pixels. A month of five weeks asks for 28 + 5 * 44 = 248.
constexpr double kMonthHeaderHeight = 28;
constexpr double kMonthRowMin = 44;

}  // namespace

// --- MonthGrid ----------------------------------------------------------------------------------------

MonthGrid::MonthGrid(std::string automationId) {
  set_can_focus(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  widgets::setAutomationId(*this, automationId);
}

void MonthGrid::set(MonthGridInput input) {
  input_ = std::move(input);
  announce();
  // The new month may span a different number of weeks, which changes the height asked for, so a
  // redraw alone would not be enough.
  queue_resize();
  queue_draw();
}

i18n::LocalDate MonthGrid::firstCell() const {
  const i18n::LocalDate first{input_.month.year, input_.month.month, 1};
  const int weekday = i18n::isoWeekdayOf(first) % 7;  // 0 = Sunday
  // Counts the days of the previous month that lead the first row. For a month starting on
  // Wednesday (3) in a week that starts on Monday (1) it is 2; for one starting on Sunday (0) it
  // is 6, where adding 7 keeps the remainder from going negative.
  const int offset = (weekday - input_.firstWeekday + 7) % 7;
  return i18n::addDays(first, -offset);
}

int MonthGrid::weeks() const {
  const i18n::LocalDate first{input_.month.year, input_.month.month, 1};
  const int cells = i18n::daysBetween(firstCell(), first) + i18n::daysInMonth(first.year, first.month);
  // Rounds up to whole weeks: 2 leading days and 31 of the month make 33 cells, and 39 / 7 gives 5
  // rows.
  return (cells + 6) / 7;
}

void MonthGrid::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = static_cast<int>(kMonthHeaderHeight + kMonthRowMin * weeks());
}

std::optional<i18n::LocalDate> MonthGrid::dayAt(double x, double y) const {
  const double width = get_allocated_width();
  // Must stay the same formula as in on_draw, or clicks would land on a different day from the one
  // drawn.
  const double rowHeight = (get_allocated_height() - kMonthHeaderHeight) / std::max(weeks(), 1);
  // The header is ruled out before the division, because the cast truncates towards zero and a
  // point just above the first row would otherwise count as row 0.
  if (y < kMonthHeaderHeight || width <= 0) return std::nullopt;
  int column = static_cast<int>(x / (width / 7));
  // Undoes the mirroring of xOf in on_draw. A point on the far edge gives column 7, or -1 once
  // mirrored, and the range check drops both.
  if (rightToLeft(*this)) column = 6 - column;
  const int row = static_cast<int>((y - kMonthHeaderHeight) / rowHeight);
  if (column < 0 || column > 6 || row < 0 || row >= weeks()) return std::nullopt;
  return i18n::addDays(firstCell(), row * 7 + column);
}

bool MonthGrid::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
  const double width = get_allocated_width();
  const double cell = width / 7;
  const double rowHeight = (get_allocated_height() - kMonthHeaderHeight) / std::max(weeks(), 1);
  const bool rtl = rightToLeft(*this);
  const auto xOf = [&](int column) { return (rtl ? 6 - column : column) * cell; };
  for (int i = 0; i < 7; ++i) {
    const int weekday = (input_.firstWeekday + i) % 7;
    // Labels are indexed by weekday with 0 for Sunday, whatever day the week starts on; a missing
    // one is drawn as empty text.
    const std::string label =
        weekday < static_cast<int>(input_.weekdayLabels.size()) ? input_.weekdayLabels[weekday] : "";
    drawText(*this, cr, label, xOf(i), 6, cell, colors.textTertiary,
             {.size = 11, .align = Pango::ALIGN_CENTER});
  }
  const i18n::LocalDate first = firstCell();
  for (int index = 0; index < weeks() * 7; ++index) {
    const i18n::LocalDate day = i18n::addDays(first, index);
    const bool inMonth = day.month == input_.month.month && day.year == input_.month.year;
    const double x = xOf(index % 7);
    const double y = kMonthHeaderHeight + (index / 7) * rowHeight;
    // The 12 pixels kept free hold the gap above the disc and the dots below it. In a 44 pixel row
    // the disc is at most 32 wide, its centre is at 20 and the dots are centred at 41, so with
    // radius 2.5 they end at 43.5, inside the row.
    const double disc = std::min({32.0, cell - 4, rowHeight - 12});
    const double cx = x + cell / 2;
    const double cy = y + 4 + disc / 2;
    const bool selected = day == input_.selected;
    if (selected) {
      setColor(cr, colors.tint);
      cr->arc(cx, cy, disc / 2, 0, 2 * M_PI);
      cr->fill();
      if (has_focus()) {
        setColor(cr, colors.tint, 0.45);
        cr->set_line_width(2);
        cr->arc(cx, cy, disc / 2 + 3, 0, 2 * M_PI);
        cr->stroke();
      }
    } else if (day == input_.today) {
      setColor(cr, colors.tint);
      cr->set_line_width(1.5);
      cr->arc(cx, cy, disc / 2 - 0.75, 0, 2 * M_PI);
      cr->stroke();
    }
    // The order decides overlaps: selection wins over the rest, and a today that belongs to a
    // neighbouring month takes the disabled colour, though it stays bold.
    const theme::Argb numberColor = selected   ? colors.onTint
                                    : !inMonth ? colors.textDisabled
                                    : day == input_.today
                                        ? colors.accentText(theme::AppTheme::brightnessOf(*this))
                                        : colors.textPrimary;
    drawText(*this, cr, std::to_string(day.day), cx - disc / 2, cy - 9, disc, numberColor,
             {.size = 14, .bold = selected || day == input_.today, .align = Pango::ALIGN_CENTER});
    // Items are keyed by day of the month alone, so without this a trailing 1 April would show the
    // dots of 1 March.
    if (!inMonth) continue;
    const auto found = input_.items.find(day.day);
    if (found == input_.items.end() || found->second.empty()) continue;
    const int dots = std::min<int>(3, static_cast<int>(found->second.size()));
    const double dotY = cy + disc / 2 + 5;
    for (int d = 0; d < dots; ++d) {
      setColor(cr, indicator(found->second[d], input_.colors, colors));
      // Centres the row of dots under the number: three sit at -8, 0 and 8, two at -4 and 4.
      cr->arc(cx + (d - (dots - 1) / 2.0) * 8, dotY, 2.5, 0, 2 * M_PI);
      cr->fill();
    }
  }
  return true;
}

bool MonthGrid::on_button_press_event(GdkEventButton* event) {
  grab_focus();
  if (event->button != 1) return false;
  const std::optional<i18n::LocalDate> day = dayAt(event->x, event->y);
  // GDK delivers the plain presses of a double click before the 2BUTTON event, so onDay is called
  // with false first and then with true.
  if (day && onDay) onDay(*day, event->type == GDK_2BUTTON_PRESS);
  return true;
}

bool MonthGrid::on_key_press_event(GdkEventKey* event) {
  const bool rtl = rightToLeft(*this);
  int step = 0;
  switch (event->keyval) {
    case GDK_KEY_Left:
      step = rtl ? 1 : -1;
      break;
    case GDK_KEY_Right:
      step = rtl ? -1 : 1;
      break;
    case GDK_KEY_Up:
      step = -7;
      break;
    case GDK_KEY_Down:
      step = 7;
      break;
    case GDK_KEY_Page_Up:
      if (onPage) onPage(-1);
      return true;
    case GDK_KEY_Page_Down:
      if (onPage) onPage(1);
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_space:
      if (onDay) onDay(input_.selected, true);
      return true;
    default:
      return Gtk::DrawingArea::on_key_press_event(event);
  }
  // The selection is not moved here. The listener gets the new day, which may lie in another month
  // (31 January plus 1 is 1 February), and has to pass it back through set for it to show.
  if (onDay) onDay(i18n::addDays(input_.selected, step), false);
  return true;
}

void MonthGrid::announce() {
  // Without a dayLabel function the accessible name is left as it was.
  if (!input_.dayLabel) return;
  const auto found = input_.items.find(input_.selected.day);
  const int count = found == input_.items.end() ? 0 : static_cast<int>(found->second.size());
  widgets::setAccessibleName(*this, input_.dayLabel(input_.selected, count));
}

}  // namespace velmora::calendar
