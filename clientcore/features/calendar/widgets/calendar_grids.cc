/*
 * Paints a time grid of day columns and turns clicks and keys into callbacks. Header draws the
 * labels and all-day entries, and Body, inside the scroller, draws the hours, timed blocks and
 * current time; both read their data and geometry from the owning TimeGrid. Each paint records the
 * rectangles that the next click is tested against. set replaces the input and repairs the focus,
 * which is a single index shared by painting, keys and accessibility. The grid never changes its
 * selected column or item itself: it reports through callbacks and waits for the next set.
 */
#include "clientcore/features/calendar/widgets/calendar_grids.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <pangomm/layout.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/features/calendar/widgets/grid_drawing.h"

namespace velmora::calendar {
namespace {

using drawing::drawText;
using drawing::indicator;
using drawing::rightToLeft;
using drawing::roundedRect;
using drawing::setColor;

constexpr double kHeaderRowHeight = 56;
constexpr double kAllDayRowHeight = 24;

}  // namespace

// --- TimeGrid -----------------------------------------------------------------------------------------

class TimeGrid::Header : public Gtk::DrawingArea {
 public:
  // A drawing area receives no button presses unless it asks for them.
  explicit Header(TimeGrid& grid) : grid_(grid) { add_events(Gdk::BUTTON_PRESS_MASK); }

  // A painted rectangle in widget coordinates. Without an item it stands for the column: its label
  // or its line for further entries.
  struct Hit {
    double x, y, w, h;
    int column;
    std::optional<CalendarItem> item;
  };
  std::vector<Hit> hits;

  // The fullest column decides for all of them, with one more row when entries are left out: five
  // entries with a limit of two give three rows, two entries give two.
  int rows() const {
    std::size_t most = 0;
    for (const TimeGridColumn& column : grid_.input_.columns) most = std::max(most, column.allDay.size());
    const int shown = static_cast<int>(std::min<std::size_t>(most, grid_.input_.allDayShown));
    return shown + (most > static_cast<std::size_t>(grid_.input_.allDayShown) ? 1 : 0);
  }

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    // With three rows this is 56 + 3 * 24 + 6 = 134; without all-day entries it is 56. The result
    // changes with the input, so set must queue a resize.
    minimum = natural = static_cast<int>(kHeaderRowHeight + rows() * kAllDayRowHeight + (rows() ? 6 : 0));
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // Rebuilt on each paint, so clicks are matched with what is on screen.
    hits.clear();
    const TimeGridInput& in = grid_.input_;
    const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
    const double width = get_allocated_width();
    const double columnWidth = grid_.columnWidth(width);
    // focusedItem_ numbers the timed items first and the all-day ones after them: with three timed
    // items, 4 is all-day entry 1. For a timed focus this is negative and matches no entry.
    const int focusedAllDay =
        grid_.focusedItem_ -
        static_cast<int>(in.columns.empty() ? 0 : in.columns[in.selectedColumn].timed.size());
    if (rows() > 0) {
      const double gutter = grid_.gutterWidth();
      drawText(*this, cr, in.allDayLabel, rightToLeft(*this) ? width - gutter + 2 : 2, kHeaderRowHeight + 4,
               gutter - 4, colors.textTertiary, {.size = 10});
    }
    for (int c = 0; c < static_cast<int>(in.columns.size()); ++c) {
      const TimeGridColumn& column = in.columns[c];
      const double x = grid_.columnX(c, width);
      const bool selected = c == in.selectedColumn;
      // A lone column is not tinted, as there is nothing to tell it apart from.
      if (selected && in.columns.size() > 1) {
        setColor(cr, colors.tintWash);
        roundedRect(cr, x + 2, 4, columnWidth - 4, kHeaderRowHeight - 8, 10);
        cr->fill();
      }
      const bool narrow = columnWidth < 72;
      const theme::Argb labelColor =
          column.today ? colors.accentText(theme::AppTheme::brightnessOf(*this)) : colors.textPrimary;
      drawText(*this, cr, narrow ? column.shortLabel : column.label, x + 2, 10, columnWidth - 4, labelColor,
               {.size = 12, .bold = column.today || selected, .maxLines = 2, .align = Pango::ALIGN_CENTER});
      hits.push_back({x, 0, columnWidth, kHeaderRowHeight, c, std::nullopt});
      // Uses the same limit as rows(), so the entries painted fit in the height that was
      // requested.
      const int shown = std::min<int>(static_cast<int>(column.allDay.size()), in.allDayShown);
      for (int i = 0; i < shown; ++i) {
        const CalendarItem& item = column.allDay[i];
        const double y = kHeaderRowHeight + i * kAllDayRowHeight;
        const theme::Argb tone = indicator(item, in.colors, colors);
        const bool picked = in.selectedItemId == item.id;
        // A picked entry gets the wash at full strength in place of its calendar's faint tone.
        setColor(cr, picked ? colors.tintWash : tone, picked ? 1.0 : 0.18);
        roundedRect(cr, x + 2, y + 1, columnWidth - 4, kAllDayRowHeight - 2, 6);
        cr->fill();
        if (grid_.scroll_.has_focus() && selected && focusedAllDay == i) {
          setColor(cr, colors.tint);
          cr->set_line_width(2);
          roundedRect(cr, x + 3, y + 2, columnWidth - 6, kAllDayRowHeight - 4, 6);
          cr->stroke();
        }
        const theme::Argb text = item.isCompleted() ? colors.textTertiary : colors.textPrimary;
        drawText(*this, cr, item.title, x + 7, y + 4, columnWidth - 12, text, {.size = 11});
        hits.push_back({x, y, columnWidth, kAllDayRowHeight, c, item});
      }
      // This line is drawn below the last entry shown and records a hit without an item, so a
      // click on it selects the day.
      if (static_cast<int>(column.allDay.size()) > in.allDayShown && in.moreLabel) {
        const double y = kHeaderRowHeight + shown * kAllDayRowHeight;
        drawText(*this, cr, in.moreLabel(static_cast<int>(column.allDay.size()) - in.allDayShown), x + 7,
                 y + 4, columnWidth - 10, colors.textSecondary, {.size = 11});
        hits.push_back({x, y, columnWidth, kAllDayRowHeight, c, std::nullopt});
      }
    }
    setColor(cr, colors.hairline);
    cr->rectangle(0, get_allocated_height() - 1, width, 1);
    cr->fill();
    return true;
  }

  bool on_button_press_event(GdkEventButton* event) override {
    // Clicks also move the keyboard focus to the scroller, which handles the keys for the header
    // and the body alike.
    grid_.scroll_.grab_focus();
    for (const Hit& hit : hits) {
      // Both edges count as inside, so on an edge shared by two rectangles the one painted first
      // gets the click.
      if (event->x < hit.x || event->x > hit.x + hit.w || event->y < hit.y || event->y > hit.y + hit.h)
        continue;
      if (hit.item) {
        if (grid_.onItem) grid_.onItem(*hit.item);
      } else if (grid_.onColumn) {
        grid_.onColumn(hit.column);
      }
      return true;
    }
    return false;
  }

 private:
  TimeGrid& grid_;
};

class TimeGrid::Body : public Gtk::DrawingArea {
 public:
  explicit Body(TimeGrid& grid) : grid_(grid) { add_events(Gdk::BUTTON_PRESS_MASK); }

  // Holds a copy of the item, so a click between a new input and the next paint does not reach
  // into a list that has been replaced.
  struct Hit {
    double x, y, w, h;
    CalendarItem item;
  };
  std::vector<Hit> hits;

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    // A whole day at once, 1200 pixels at 50 an hour; the scroller shows a part of it.
    minimum = natural = static_cast<int>(24 * grid_.input_.hourHeight);
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    hits.clear();
    const TimeGridInput& in = grid_.input_;
    const theme::AppColors& colors = theme::AppTheme::colorsOf(*this);
    const double width = get_allocated_width();
    const bool rtl = rightToLeft(*this);
    // Painted first, so that the blocks lie over the hour lines.
    drawHours(cr, colors, width, rtl);
    const double columnWidth = grid_.columnWidth(width);
    for (int c = 0; c < static_cast<int>(in.columns.size()); ++c) {
      const TimeGridColumn& column = in.columns[c];
      const double x = grid_.columnX(c, width);
      setColor(cr, colors.hairline);
      cr->rectangle(x, 0, 1, 24 * in.hourHeight);
      cr->fill();
      if (c == in.selectedColumn && in.columns.size() > 1) {
        setColor(cr, colors.tintWash, 0.5);
        cr->rectangle(x + 1, 0, columnWidth - 1, 24 * in.hourHeight);
        cr->fill();
      }
      // Laid out anew on each paint because it depends on the current width. The left offset of 1
      // keeps the blocks clear of the column's hairline.
      const std::vector<TimelineBlock> blocks =
          layoutTimelineBlocks(column.timed, in.hourHeight, in.minBlockHeight, 1, columnWidth);
      for (const TimelineBlock& block : blocks) {
        const Column at{.index = c, .x = x, .width = columnWidth, .rtl = rtl};
        drawBlock(cr, colors, column.timed[block.index], block, at);
      }
      // The line for the current time appears only in the column whose date is today in local
      // time, and not at all when the input gives no current time.
      if (in.now && column.date && i18n::localDateOf(*in.now) == *column.date) {
        const i18n::LocalDateTime local = i18n::localDateTimeOf(*in.now);
        const double y = (local.hour + local.minute / 60.0) * in.hourHeight;
        setColor(cr, colors.tint);
        // Raised by half its thickness, so that the line is centred on the exact minute.
        cr->rectangle(x, y - 0.75, columnWidth, 1.5);
        cr->fill();
        // The dot sits on the edge where the column begins in the direction of writing.
        cr->arc(rtl ? x + columnWidth : x, y, 4, 0, 2 * M_PI);
        cr->fill();
      }
    }
    return true;
  }

 private:
  // Where a column stands: its position, its left edge and width, and the direction of writing.
  struct Column {
    int index;
    double x;
    double width;
    bool rtl;
  };

  // The hour lines across the grid, and the hours' names in the gutter.
  void drawHours(const Cairo::RefPtr<Cairo::Context>& cr, const theme::AppColors& colors, double width,
                 bool rtl) {
    const TimeGridInput& in = grid_.input_;
    const double gutter = grid_.gutterWidth();
    // In right-to-left layouts the gutter is on the right, so the lines start at 0 and end before
    // it.
    const double gridStart = rtl ? 0 : gutter;
    const double gridEnd = rtl ? width - gutter : width;
    for (int hour = 0; hour < 24; ++hour) {
      const double y = hour * in.hourHeight;
      setColor(cr, colors.hairline);
      cr->rectangle(gridStart, y, gridEnd - gridStart, 1);
      cr->fill();
      // Midnight has no label: it would begin 7 pixels above the top of the area and be cut off.
      if (hour > 0 && in.hourLabel) {
        drawText(*this, cr, in.hourLabel(hour), rtl ? width - gutter + 4 : 0, y - 7, gutter - 6,
                 colors.textTertiary, {.size = 10, .align = rtl ? Pango::ALIGN_LEFT : Pango::ALIGN_RIGHT});
      }
    }
  }

  // One timed item: its tinted block with the calendar's bar, a ring when it is picked or has the keyboard,
  // and as much of its title, time and location as the block holds; the block answers clicks.
  void drawBlock(const Cairo::RefPtr<Cairo::Context>& cr, const theme::AppColors& colors,
                 const CalendarItem& item, const TimelineBlock& block, const Column& at) {
    const TimeGridInput& in = grid_.input_;
    const bool compact = at.width < 120;
    // The layout measures from the start edge, so right-to-left needs mirroring: in a column at 0
    // that is 100 wide, a block with start 1 and width 48 is drawn at 51 instead of 1.
    const double bx = at.rtl ? at.x + at.width - block.start - block.width : at.x + block.start;
    const theme::Argb tone = indicator(item, in.colors, colors);
    setColor(cr, tone, 0.18);
    roundedRect(cr, bx, block.top, block.width, block.height, 6);
    cr->fill();
    setColor(cr, tone);
    // The lower limit keeps the bar visible when a block is 6 pixels high or less.
    cr->rectangle(at.rtl ? bx + block.width - 3 : bx, block.top + 3, 3, std::max(block.height - 6, 1.0));
    cr->fill();
    const bool picked = in.selectedItemId == item.id;
    // Compares the item's index in the input, not its place in paint order, because focusedItem_
    // refers to the input.
    const bool focused = grid_.scroll_.has_focus() && at.index == in.selectedColumn &&
                         static_cast<int>(block.index) == grid_.focusedItem_;
    if (picked || focused) {
      setColor(cr, colors.tint);
      cr->set_line_width(2);
      roundedRect(cr, bx + 1, block.top + 1, block.width - 2, block.height - 2, 6);
      cr->stroke();
    }
    // Text is clipped to the rounded block, and the restore below lifts the clip again; otherwise
    // the following blocks would be cut to this one.
    cr->save();
    roundedRect(cr, bx, block.top, block.width, block.height, 6);
    cr->clip();
    const BlockContent content =
        timelineBlockContent(block.height, compact, item.location && !item.location->empty());
    const theme::Argb text = item.isCompleted() ? colors.textTertiary : colors.textPrimary;
    // Each text moves y down by the height it took, so a title of several lines pushes the time
    // and location down.
    double y = block.top + 3;
    y += drawText(*this, cr, item.title.empty() ? " " : item.title, bx + 6, y, block.width - 10, text,
                  {.size = compact ? 12.0 : 13.0, .bold = true, .maxLines = content.titleLines});
    if (content.time && in.timeLabel)
      y += drawText(*this, cr, in.timeLabel(item), bx + 6, y, block.width - 10, colors.textSecondary,
                    {.size = 11});
    if (content.location)
      drawText(*this, cr, *item.location, bx + 6, y, block.width - 10, colors.textSecondary, {.size = 11});
    cr->restore();
    hits.push_back({bx, block.top, block.width, block.height, item});
  }

 protected:
  bool on_button_press_event(GdkEventButton* event) override {
    grid_.scroll_.grab_focus();
    // Searched backwards, because blocks painted later lie on top. Overlaps do occur: at 50 pixels
    // an hour with a minimum height of 18, an item from 10:00 to 10:10 covers 500 to 518, while
    // one at 10:10 starts at about 508.
    for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit) {
      if (event->x < hit->x || event->x > hit->x + hit->w || event->y < hit->y || event->y > hit->y + hit->h)
        continue;
      if (grid_.onItem) grid_.onItem(hit->item);
      return true;
    }
    const double width = get_allocated_width();
    for (int c = 0; c < static_cast<int>(grid_.input_.columns.size()); ++c) {
      const double x = grid_.columnX(c, width);
      // The right edge is left out, so a point between two columns belongs to only one of them. A
      // press in the gutter matches none and is not consumed.
      if (event->x >= x && event->x < x + grid_.columnWidth(width)) {
        // A press in the column already selected calls nothing but is still consumed.
        if (grid_.onColumn && c != grid_.input_.selectedColumn) grid_.onColumn(c);
        return true;
      }
    }
    return false;
  }

 private:
  TimeGrid& grid_;
};

TimeGrid::TimeGrid(std::string automationId) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  // Managed widgets belong to the container they are added to, so the plain pointers hold as long
  // as this box does.
  header_ = Gtk::make_managed<Header>(*this);
  body_ = Gtk::make_managed<Body>(*this);
  pack_start(*header_, Gtk::PACK_SHRINK);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.add(*body_);
  // The blocks are painted and not widgets, so the scroller takes the focus for the whole grid.
  scroll_.set_can_focus(true);
  scroll_.add_events(Gdk::KEY_PRESS_MASK);
  // The false connects the handler before the default one; otherwise the scroller would use the
  // arrow and page keys to scroll.
  scroll_.signal_key_press_event().connect([this](GdkEventKey* event) { return keyPress(event); }, false);
  // The focus ring is painted only while the scroller has the focus, so both focus signals
  // repaint. Returning false lets GTK finish its own handling.
  scroll_.signal_focus_in_event().connect([this](GdkEventFocus*) {
    redraw();
    return false;
  });
  scroll_.signal_focus_out_event().connect([this](GdkEventFocus*) {
    redraw();
    return false;
  });
  // Carries out a scroll requested before the body had a size. The hour is taken out first so that
  // it runs once, and the scroll waits for the main loop so that the allocation can finish.
  // track_obj drops the call if the grid is destroyed before then.
  body_->signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (!pendingHour_) return;
    const int hour = *pendingHour_;
    pendingHour_.reset();
    Glib::signal_idle().connect_once(sigc::track_obj([this, hour] { scrollToHour(hour); }, *this));
  });
  pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  widgets::setAutomationId(scroll_, automationId);
}

// When there are columns, selectedColumn must be a valid index: it is used without a check here,
// in painting and in the key handling.
void TimeGrid::set(TimeGridInput input) {
  // Compared before the move below overwrites the old input. Another column or another number of
  // columns drops the focus, since the index would point at an unrelated item.
  const bool sameColumn =
      input.selectedColumn == input_.selectedColumn && input.columns.size() == input_.columns.size();
  input_ = std::move(input);
  if (!sameColumn) focusedItem_ = -1;
  const int count = input_.columns.empty()
                        ? 0
                        : static_cast<int>(input_.columns[input_.selectedColumn].timed.size() +
                                           input_.columns[input_.selectedColumn].allDay.size());
  // With focus 4 and a new list of three items the focus moves to 2; with an empty list it becomes
  // -1, which means none.
  if (focusedItem_ >= count) focusedItem_ = count - 1;
  header_->queue_resize();
  redraw();
  if (!input_.columns.empty()) {
    const TimeGridColumn& column = input_.columns[input_.selectedColumn];
    widgets::setAccessibleName(scroll_, column.label);
  }
}

void TimeGrid::redraw() {
  header_->queue_draw();
  body_->queue_draw();
}

double TimeGrid::gutterWidth() const { return 52; }

// A grid 752 wide with seven columns gives (752 - 52) / 7 = 100 each. The count is at least 1, so
// an empty input does not divide by zero, and a grid narrower than the gutter gives 0.
double TimeGrid::columnWidth(double width) const {
  const double count = std::max<double>(1, static_cast<double>(input_.columns.size()));
  return std::max(0.0, (width - gutterWidth()) / count);
}

// The left edge in either direction: at a width of 752 with seven columns, column 0 begins at 52
// from left to right and at 600 from right to left, where the gutter takes the last 52.
double TimeGrid::columnX(int column, double width) const {
  const double w = columnWidth(width);
  if (get_direction() == Gtk::TEXT_DIR_RTL) return width - gutterWidth() - (column + 1) * w;
  return gutterWidth() + column * w;
}

// Before the first allocation GTK reports a height of 1 and the adjustment has no range, so the
// hour is kept for the size handler.
void TimeGrid::scrollToHour(int hour) {
  if (body_->get_allocated_height() <= 1) {
    pendingHour_ = hour;
    return;
  }
  Glib::RefPtr<Gtk::Adjustment> adjustment = scroll_.get_vadjustment();
  // Leaves one hour visible above the target: hour 9 at 50 pixels scrolls to 400, and hour 0 is
  // held at 0.
  adjustment->set_value(std::clamp(hour - 1, 0, 23) * input_.hourHeight);
}

// Resolves the shared index, timed items first and all-day entries after them, and gives nothing
// when no item has the focus.
std::optional<std::string> TimeGrid::focusedItemId() const {
  if (input_.columns.empty() || focusedItem_ < 0) return std::nullopt;
  const TimeGridColumn& column = input_.columns[input_.selectedColumn];
  const std::size_t index = static_cast<std::size_t>(focusedItem_);
  if (index < column.timed.size()) return column.timed[index].id;
  if (index - column.timed.size() < column.allDay.size())
    return column.allDay[index - column.timed.size()].id;
  return std::nullopt;
}

// Moves by position on screen, while focusedItem_ stays an index into the input. The walking order
// is therefore built first and the current index looked up in it.
void TimeGrid::moveFocus(int delta) {
  if (input_.columns.empty()) return;
  const TimeGridColumn& column = input_.columns[input_.selectedColumn];
  // The focus walks the all-day entries first, then the timed ones by start.
  std::vector<int> order;
  for (std::size_t i = 0; i < column.allDay.size(); ++i)
    order.push_back(static_cast<int>(column.timed.size() + i));
  std::vector<int> timed(column.timed.size());
  for (std::size_t i = 0; i < timed.size(); ++i) timed[i] = static_cast<int>(i);
  std::stable_sort(timed.begin(), timed.end(),
                   [&](int a, int b) { return column.timed[a].startTime < column.timed[b].startTime; });
  order.insert(order.end(), timed.begin(), timed.end());
  if (order.empty()) return;
  const auto at = std::find(order.begin(), order.end(), focusedItem_);
  // Without a focus, Down starts from -1 and lands on the first entry, and Up starts from the end
  // and lands on the last.
  int position = at == order.end() ? (delta > 0 ? -1 : static_cast<int>(order.size()))
                                   : static_cast<int>(at - order.begin());
  // Stops at both ends instead of wrapping round.
  position = std::clamp(position + delta, 0, static_cast<int>(order.size()) - 1);
  focusedItem_ = order[position];
  // Only timed items need scrolling; the all-day entries are in the header, outside the scroller.
  if (static_cast<std::size_t>(focusedItem_) < column.timed.size()) {
    const i18n::LocalDateTime local = i18n::localDateTimeOf(column.timed[focusedItem_].startTime);
    Glib::RefPtr<Gtk::Adjustment> adjustment = scroll_.get_vadjustment();
    // Uses the full hour, so an item at 9:45 is brought into view from the 9:00 line. The view
    // moves only when that line is outside it or in its last hour, and then keeps an hour free
    // above.
    const double top = local.hour * input_.hourHeight;
    if (top < adjustment->get_value() ||
        top > adjustment->get_value() + adjustment->get_page_size() - input_.hourHeight)
      adjustment->set_value(std::max(0.0, top - input_.hourHeight));
  }
  // The scroller's accessible name becomes the focused item's title, as the painted item has no
  // accessible object of its own. The next set puts the column's label back.
  if (const std::optional<std::string> id = focusedItemId()) {
    for (const std::vector<CalendarItem>* list : {&column.timed, &column.allDay}) {
      for (const CalendarItem& item : *list) {
        if (item.id == *id) widgets::setAccessibleName(scroll_, item.title);
      }
    }
  }
  redraw();
}

bool TimeGrid::keyPress(GdkEventKey* event) {
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  const int columns = static_cast<int>(input_.columns.size());
  // Moving past the first or last column asks for a step instead: in a week of seven columns,
  // going on from column 6 calls onStep(1). With a single column each move is a step.
  const auto moveColumn = [&](int delta) {
    const int next = input_.selectedColumn + delta;
    if (next < 0 || next >= columns) {
      if (onStep) onStep(delta);
    } else if (onColumn) {
      onColumn(next);
    }
  };
  switch (event->keyval) {
    case GDK_KEY_Left:
      // The arrows follow the screen, so their direction is reversed when columns run from right
      // to left.
      moveColumn(rtl ? 1 : -1);
      return true;
    case GDK_KEY_Right:
      moveColumn(rtl ? -1 : 1);
      return true;
    case GDK_KEY_Up:
      moveFocus(-1);
      return true;
    case GDK_KEY_Down:
      moveFocus(1);
      return true;
    case GDK_KEY_Page_Up:
      if (onPage) onPage(-1);
      return true;
    case GDK_KEY_Page_Down:
      if (onPage) onPage(1);
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_space: {
      // Consumed even without a focused item, so the scroller does not treat Space as a scroll
      // key.
      if (input_.columns.empty() || focusedItem_ < 0) return true;
      const TimeGridColumn& column = input_.columns[input_.selectedColumn];
      const std::size_t index = static_cast<std::size_t>(focusedItem_);
      const CalendarItem* item = index < column.timed.size() ? &column.timed[index]
                                 : index - column.timed.size() < column.allDay.size()
                                     ? &column.allDay[index - column.timed.size()]
                                     : nullptr;
      if (item && onItem) {
        // Opened after the key's own handling, so that the sheet it opens starts with a settled focus.
        const CalendarItem copy = *item;
        Glib::signal_idle().connect_once(sigc::track_obj(
            [this, copy] {
              // Tested again, since the callback may have been cleared in the meantime.
              if (onItem) onItem(copy);
            },
            *this));
      }
      return true;
    }
    default:
      // Keys not handled here go on to GTK, so that Tab still leaves the grid.
      return false;
  }
}

}  // namespace velmora::calendar
