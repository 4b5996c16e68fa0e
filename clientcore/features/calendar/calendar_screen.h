#pragma once

// CalendarScreen: the calendar view of the Activity tab ("/calendar"). Under the Activity header (the view
// switcher, "Manage calendars", search, filter and the menu) it shows the period selector, the view-mode
// row, a thin load line, the error of a failed month, and the month grid with the selected day's agenda, the
// week or day time grid, the day's schedule by calendar, or, while the search has text, the matches of the
// selected month. All state lives in calendarProvider and calendarsProvider, so the page of "/calendar" and
// the tab's view show the same date, mode and filter. Items of hidden calendars are left out everywhere.
//
// Keyboard: the grids take the arrow keys (day or item), Page Up and Page Down (the shown range), Enter
// (open); Tab reaches every control.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/stack.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/navigation/route_context.h"
#include "clientcore/features/calendar/records/calendar_records.h"
#include "clientcore/features/calendar/widgets/calendar_grids.h"
#include "clientcore/features/calendar/widgets/day_agenda.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::widgets {
class ActivityHeader;
}
namespace velmora::adaptive {
class MasterDetailLayout;
}

namespace velmora::calendar {

class CalendarScreen : public Gtk::Box {
 public:
  CalendarScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                 engine::ProviderContainer& container);
  ~CalendarScreen() override;

  MonthGrid& monthGrid() { return *monthGrid_; }
  TimeGrid& timeGrid() { return *timeGrid_; }
  Gtk::Button& todayButton() { return today_; }
  // The matches the search shows now; none while no search is shown.
  std::optional<std::size_t> searchMatches() const { return searchMatches_; }
  // Opens an item (the event sheet for an event); for the tests and the grids.
  void openItem(const CalendarItem& item);
  // Opens the event sheet for a new event on `date`.
  void createEvent(i18n::LocalDate date);

 private:
  void buildPeriodRow();
  void buildModeRow();
  void buildLoadLine();
  void buildViews();
  void followState();
  void render();
  void rebuildHeader();
  void renderPeriod(const CalendarState& state);
  void renderMonth(const CalendarState& state, const CalendarsState& calendars);
  void renderGrid(const CalendarState& state, const CalendarsState& calendars);
  void renderSearch(const CalendarState& state, const CalendarsState& calendars);
  void renderError(const CalendarState& state);
  void page(int step);
  void selectDate(i18n::LocalDate date);
  void toggleDone(const CalendarItem& item);
  void showFilter();
  void showCalendars();
  std::vector<CalendarItem> visible(std::vector<CalendarItem> items, const CalendarsState& calendars) const;
  engine::Task<void> openEventSheet(std::shared_ptr<const CalendarSource> event,
                                    std::optional<i18n::LocalDate> date);
  engine::Task<void> sendStatus(CalendarItem item, std::string next);
  engine::Task<void> openActionSheet(std::shared_ptr<const CalendarSource> action);
  // After a save or delete in a sheet: the month and both action lists load again.
  void refreshAfterChange();
  void renderDetail();
  void clearSelection();

  std::shared_ptr<const AppLocalizations> texts_;
  RouteContext context_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  widgets::ActivityHeader* header_ = nullptr;
  Gtk::Box headerSlot_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::SearchEntry* search_ = nullptr;
  bool searchOpen_ = false;
  std::string query_;
  std::optional<std::string> headerKey_;

  Gtk::Box periodRow_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Button previous_;
  Gtk::Label period_;
  Gtk::Button next_;
  Gtk::Box modeRow_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::MenuButton mode_;
  Gtk::Label modeLabel_;
  Gtk::Button today_;
  Gtk::MenuButton layout_;
  Gtk::DrawingArea loadLine_;
  bool loading_ = false;
  Gtk::Box errorSlot_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Stack content_;
  Gtk::Box master_{Gtk::ORIENTATION_VERTICAL, 0};
  adaptive::MasterDetailLayout* split_ = nullptr;
  std::string detailKey_;
  Gtk::ScrolledWindow monthScroll_;
  Gtk::Box monthColumn_{Gtk::ORIENTATION_VERTICAL, 0};
  MonthGrid* monthGrid_ = nullptr;
  // The selected day under the month.
  DayAgenda dayAgenda_{texts_,
                       {.open = [this](const CalendarItem& item) { openItem(item); },
                        .toggleDone = [this](const CalendarItem& item) { toggleDone(item); }}};
  TimeGrid* timeGrid_ = nullptr;
  Gtk::ScrolledWindow searchScroll_;
  Gtk::Box searchList_{Gtk::ORIENTATION_VERTICAL, 0};
  std::optional<CalendarViewMode> shownMode_;
  std::optional<std::string> scrolledFor_;
  std::optional<std::size_t> searchMatches_;
  engine::Subscription lateSaves_;
  engine::AliveToken alive_;
};

}  // namespace velmora::calendar
