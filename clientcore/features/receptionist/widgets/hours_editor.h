#pragma once

// The editor's opening hours: DayHoursRows shows one row per weekday (the short day name, the opening and
// closing times as fields that open the time picker, or "Closed", and a switch), on one line each when the
// rows have 360 px or more and on two lines below that; BookingHoursBlock is the "Custom booking hours"
// switch of a service, staff member or calendar with the rows under it while it is on. Both hand every change
// on as the whole new list and lay themselves out again from it.

#include <gtkmm/box.h>
#include <gtkmm/grid.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "clientcore/features/receptionist/state/receptionist_hours.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora::receptionist {

// Asks for a time of day, starting at `initial`, titled `title`; nothing when dismissed.
using TimePick = std::function<engine::Task<std::optional<hours::HourMinute>>(hours::HourMinute initial,
                                                                              std::string title)>;

struct DayHoursRowsOptions {
  std::vector<DayHours> hours;
  // A day without an entry: closed (booking hours) or open without times (business hours).
  bool closedByDefault = false;
  // Business hours change a day in place; booking hours move the changed day to the end.
  bool changedDayLast = false;
  bool use24h = false;
  std::string automationId;
  TimePick pickTime;
  std::function<void(std::vector<DayHours>)> onChanged;
};

class DayHoursRows : public Gtk::Box {
 public:
  DayHoursRows(std::shared_ptr<const AppLocalizations> texts, DayHoursRowsOptions options);

 private:
  void rebuild();
  Gtk::Widget* row(const DayHours& hours);
  Gtk::Widget* timeField(const DayHours& hours, bool opening);
  void change(const DayHours& hours);
  void on_size_allocate(Gtk::Allocation& allocation) override;

  std::shared_ptr<const AppLocalizations> texts_;
  DayHoursRowsOptions options_;
  bool narrow_ = false;
  engine::AliveToken alive_;
};

struct BookingHoursOptions {
  std::vector<DayHours> hours;
  std::vector<DayHours> base;
  bool use24h = false;
  std::string automationId;
  TimePick pickTime;
  std::function<void(std::vector<DayHours>)> onChanged;
};

class BookingHoursBlock : public Gtk::Box {
 public:
  BookingHoursBlock(std::shared_ptr<const AppLocalizations> texts, BookingHoursOptions options);

 private:
  void rebuild();

  std::shared_ptr<const AppLocalizations> texts_;
  BookingHoursOptions options_;
  engine::AliveToken alive_;
};

// The calendar's three numbers (slot length and the two buffers): in one line at equal widths from 480 px,
// below that the first on a line of its own and the other two sharing the next one. The fields are moved,
// never made again, so what is typed and the keyboard focus stay.
class CalendarNumbersRow : public Gtk::Grid {
 public:
  CalendarNumbersRow(Gtk::Widget& first, Gtk::Widget& second, Gtk::Widget& third);

  bool oneLine() const { return oneLine_; }

 private:
  void place(bool oneLine);
  int widestMinimum() const;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

  Gtk::Widget* first_;
  Gtk::Widget* second_;
  Gtk::Widget* third_;
  bool oneLine_ = true;
};

}  // namespace velmora::receptionist
