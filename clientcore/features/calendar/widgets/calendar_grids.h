#pragma once

// The calendar's drawn grids (Cairo, since GTK has no widget for them), each focusable and driven by the
// keyboard as well as the pointer (MonthGrid in month_grid.cc, TimeGrid in calendar_grids.cc, what both draw
// with in grid_drawing.h; what a TimeGrid shows for the calendar's state is time_grid_columns.h's):
//
// - MonthGrid: the weeks of one month from the locale's first weekday, the selected day and today marked,
//   up to three dots per day in the colours of its items' calendars. Arrow keys move the selected day (left
//   and right follow the reading direction), Page Up and Page Down the month, Enter opens the day.
// - TimeGrid: a 24-hour grid of columns (the seven days of a week, one day, or one column per calendar), its
//   header with the columns' names and their all-day entries, timed items placed by the timeline layout and
//   the current-time line. Left and right move the selected column, up and down the focused item of that
//   column, Page Up and Page Down the shown range, Enter opens the focused item; the focused item has a
//   visible ring while the grid has the keyboard focus.

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/calendar/records/calendar_records.h"
#include "clientcore/features/calendar/state/timeline_layout.h"

namespace velmora::calendar {

struct MonthGridInput {
  i18n::LocalDate month;  // any day of the shown month
  i18n::LocalDate selected;
  i18n::LocalDate today;
  int firstWeekday = 0;                    // 0 = Sunday
  std::vector<std::string> weekdayLabels;  // seven, Sunday first
  // The items of each day of the shown month (already filtered to visible calendars).
  std::map<int, std::vector<CalendarItem>> items;
  std::map<std::string, Argb> colors;
  std::function<std::string(i18n::LocalDate, int)> dayLabel;  // accessible name of a day
};

class MonthGrid : public Gtk::DrawingArea {
 public:
  explicit MonthGrid(std::string automationId);
  void set(MonthGridInput input);
  // The day chosen by keyboard or pointer; `open` for Enter and a double click.
  std::function<void(i18n::LocalDate date, bool open)> onDay;
  // Page Up (-1) and Page Down (+1).
  std::function<void(int months)> onPage;

  // The first shown cell and how many weeks the grid shows.
  i18n::LocalDate firstCell() const;
  int weeks() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

 private:
  std::optional<i18n::LocalDate> dayAt(double x, double y) const;
  void announce();

  MonthGridInput input_;
};

struct TimeGridColumn {
  std::string label;       // "Mon 3", a calendar's name
  std::string shortLabel;  // for narrow columns
  std::optional<i18n::LocalDate> date;
  bool today = false;
  std::vector<CalendarItem> timed;   // in display order
  std::vector<CalendarItem> allDay;  // in display order
};

struct TimeGridInput {
  std::vector<TimeGridColumn> columns;
  int selectedColumn = 0;
  double hourHeight = 50;
  double minBlockHeight = 18;
  int allDayShown = 2;  // all-day entries per column before "+n more"
  std::map<std::string, Argb> colors;
  std::optional<std::string> selectedItemId;
  std::function<std::string(int hour)> hourLabel;
  std::function<std::string(const CalendarItem&)> timeLabel;
  std::function<std::string(int count)> moreLabel;
  std::string allDayLabel;
  // The current time when it falls on a shown column's date.
  std::optional<TimePoint> now;
};

class TimeGrid : public Gtk::Box {
 public:
  explicit TimeGrid(std::string automationId);
  void set(TimeGridInput input);

  std::function<void(const CalendarItem& item)> onItem;
  std::function<void(int column)> onColumn;  // a header tapped, or the selection moved
  std::function<void(int step)> onPage;      // Page Up (-1), Page Down (+1)
  std::function<void(int step)> onStep;      // left/right past the first or last column

  // Scrolls so that `hour` is near the top (once the grid has its size).
  void scrollToHour(int hour);
  const TimeGridInput& input() const { return input_; }
  std::optional<std::string> focusedItemId() const;

 private:
  class Header;
  class Body;

  double gutterWidth() const;
  double columnX(int column, double width) const;
  double columnWidth(double width) const;
  bool keyPress(GdkEventKey* event);
  void moveFocus(int delta);
  void redraw();

  TimeGridInput input_;
  int focusedItem_ = -1;  // into the selected column's timed items, then its all-day ones
  Header* header_ = nullptr;
  Body* body_ = nullptr;
  Gtk::ScrolledWindow scroll_;
  std::optional<int> pendingHour_;
};

}  // namespace velmora::calendar
