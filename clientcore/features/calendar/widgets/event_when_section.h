#pragma once

// When the event is: the all-day switch, and a row of its date, its time of day and its length (an all-day
// event has neither of the last two). The date picker keeps a new event between today and a year ahead; an
// existing one may stand anywhere.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/i18n/format_scope.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora::calendar {

struct EventWhen {
  bool allDay = false;
  std::int64_t start = 0;  // seconds since the epoch
  int durationMinutes = 60;
};

struct EventWhenHooks {
  std::function<void()> changed;    // the user changed any of it
  std::function<void()> dateMoved;  // after a date chosen in the date picker
};

class EventWhenSection : public Gtk::Box {
 public:
  EventWhenSection(const widgets::ModalContext& modal, bool newEvent, EventWhen when, EventWhenHooks hooks);

  bool allDay() const { return allDay_; }
  std::chrono::system_clock::time_point start() const;
  std::int64_t startSeconds() const { return start_; }
  // The length chosen; nothing when the list has none chosen.
  std::optional<int> chosenDuration() const;
  void setStart(int year, int month, int day, int hour, int minute);
  // A copy from the service: shown as it says, without `changed` (a length or a start it lacks stays).
  void apply(bool allDay, std::optional<int> durationMinutes, std::optional<std::int64_t> start);
  // The sheet that holds this section shows everything in it; this keeps what the fields decide.
  void showWhen();

 private:
  widgets::ModalContext modal();
  std::string durationText(int minutes) const;
  void chooseDuration(int minutes);
  engine::Task<void> pickDate();
  engine::Task<void> pickTime();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::RootNavigator& navigator_;
  i18n::FormatScope scope_;
  std::string tag_;
  bool newEvent_;
  bool allDay_;
  std::int64_t start_;
  EventWhenHooks hooks_;
  widgets::AppListTile* allDayTile_ = nullptr;
  Gtk::Button dateButton_;
  Gtk::Button timeButton_;
  Gtk::ComboBoxText duration_;
  engine::AliveToken alive_;
};

}  // namespace velmora::calendar
