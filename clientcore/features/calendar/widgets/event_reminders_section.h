#pragma once

// The event sheet's reminder calls: the service's own records of an existing event, listed from its
// reminders (eventRemindersProvider), added through the add-reminder dialog and removed after a question,
// each at once and without a save. While the list loads a placeholder row stands for it; a failed load shows
// only its error with a retry. The section starts the list's load itself.

#include <gtkmm/box.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "clientcore/core/widgets/modal_context.h"
#include "clientcore/features/calendar/records/calendar_records.h"
#include "clientcore/features/calendar/state/event_reminders_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::calendar {

struct EventRemindersSectionHooks {
  // The event's title and start as the sheet shows them now, for a new reminder's meeting.
  std::function<std::string()> title;
  std::function<std::chrono::system_clock::time_point()> start;
};

class EventRemindersSection : public Gtk::Box {
 public:
  EventRemindersSection(const widgets::ModalContext& modal, engine::ProviderContainer& container,
                        std::shared_ptr<const CalendarSource> event, EventRemindersSectionHooks hooks);

 private:
  widgets::ModalContext modal();
  EventRemindersNotifier& reminders() const;
  // The start the reminders count from: the event's as stored, else the one on screen.
  std::chrono::system_clock::time_point anchor() const;
  void show(const EventRemindersState& state);
  void showList(const EventRemindersState& state);
  Gtk::Widget* addRow();
  engine::Task<void> add();
  engine::Task<void> remove(std::string id, std::string label);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::RootNavigator& navigator_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  std::shared_ptr<const CalendarSource> event_;
  EventRemindersSectionHooks hooks_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL};
  engine::AliveToken alive_;
};

}  // namespace velmora::calendar
