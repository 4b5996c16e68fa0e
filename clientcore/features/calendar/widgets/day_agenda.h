#pragma once

// The rows of the calendar's items in a list (the selected day's agenda under the month, the search's
// matches): an action's done toggle or the dot of the item's calendar colour, the title (struck through when
// done), the time, category and place, "Overdue" for an action past its day, and marks for a video call,
// attendees and a repetition. Pressing the row opens the item; the toggle marks an action done or open.
//
// DayAgenda is the selected day's part of the month page: its heading, its items and what stands instead
// of them (loading, none). The items are built as the page's view comes near them and stay across renders:
// a change builds only the rows whose item or colour it changes.
//
//   DayAgenda agenda{texts, {.open = [this](const CalendarItem& i) { openItem(i); }, .toggleDone = ...}};
//   agenda.head().pack_start(*dayHeading);
//   agenda.showItems(items, calendars.colorByKey());

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/text_styles.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/features/calendar/records/calendar_records.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::calendar {

// A label of the calendar's lists, starting at the reading start.
Gtk::Label* calendarLabel(const std::string& text, theme::TextRole role,
                          std::string_view color = theme::css::kTextPrimary);

struct AgendaRowActions {
  std::function<void(const CalendarItem&)> open;
  std::function<void(const CalendarItem&)> toggleDone;
};

// One item's row, in the colours `colors` gives the calendars.
Gtk::Widget* agendaRow(const AppLocalizations& t, const CalendarItem& item,
                       const std::map<std::string, Argb>& colors, const AgendaRowActions& actions);

class DayAgenda : public Gtk::Box {
 public:
  DayAgenda(std::shared_ptr<const AppLocalizations> texts, AgendaRowActions actions);

  // Above the items: the day's heading and its actions.
  Gtk::Box& head() { return head_; }
  // Below the items: what stands instead of them.
  Gtk::Box& state() { return state_; }
  // The day's items in the colours of their calendars.
  void showItems(const std::vector<CalendarItem>& items, std::map<std::string, Argb> colors);
  // One item's row of another list, with the same actions.
  Gtk::Widget* row(const CalendarItem& item, const std::map<std::string, Argb>& colors) const;

 private:
  // What a row shows: the item (its record compared by value) and its calendar's colour.
  struct Look {
    CalendarItem item;
    std::optional<Argb> color;
    bool operator==(const Look& other) const;
  };

  std::shared_ptr<const AppLocalizations> texts_;
  AgendaRowActions actions_;
  Gtk::Box head_{Gtk::ORIENTATION_VERTICAL, 0};
  widgets::PageRows* rows_ = nullptr;
  std::vector<Look> shown_;
  std::map<std::string, Argb> colors_;
  Gtk::Box state_{Gtk::ORIENTATION_VERTICAL, 0};
};

}  // namespace velmora::calendar
