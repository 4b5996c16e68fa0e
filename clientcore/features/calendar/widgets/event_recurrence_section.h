#pragma once

// How the event repeats. A new event may repeat: a button names its rule and opens the recurrence picker,
// and every rule the picker reports is taken at once (a weekly rule with days moves the start to its next
// day ahead). An existing series shows its rule (an edited occurrence says so) and is not edited here; an
// event that does not repeat shows nothing.

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/models/actions/recurrence_config.h"
#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/calendar/records/calendar_records.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"

namespace velmora::calendar {

struct EventRecurrenceHooks {
  std::function<std::chrono::system_clock::time_point()> start;
  // A weekly rule's next day ahead, at the start's time of day.
  std::function<void(int year, int month, int day, int hour, int minute)> moveStart;
  std::function<void()> changed;
};

class EventRecurrenceSection : public Gtk::Box {
 public:
  // Whether an event has a section at all: a new one, or a series.
  static bool shownFor(const CalendarSource* event) { return !event || event->isRecurring; }

  EventRecurrenceSection(const widgets::ModalContext& modal, const CalendarSource* event,
                         EventRecurrenceHooks hooks);

  const RecurrenceConfig& rule() const { return rule_; }
  // Every rule the picker reports.
  void choose(const RecurrenceConfig& next);
  // The start moved to another date: a weekly rule forgets its days.
  void startDateMoved();

 private:
  widgets::ModalContext modal();
  void buildSeries(const CalendarSource& event);
  void showRule();
  engine::Task<void> pick();

  std::shared_ptr<const AppLocalizations> texts_;
  engine::RootNavigator& navigator_;
  std::string tag_;
  EventRecurrenceHooks hooks_;
  RecurrenceConfig rule_;
  Gtk::Button repeat_;
  engine::AliveToken alive_;
};

}  // namespace velmora::calendar
