#pragma once

// EventRemindersNotifier (eventRemindersProvider(eventId)): the reminder calls of one event as its sheet
// lists them, and what the sheet and the add-reminder dialog do with them. The list loads when the sheet
// asks (reload() shows the loading state first, load() keeps the list shown meanwhile); only the newest load
// lands, and a failed one keeps the list and holds its error until the next reload. Adding and removing a
// reminder are this notifier's own work: a new reminder's list loads again, a removed one leaves the list,
// also when the sheet or the dialog that asked has gone meanwhile. The provider lets the notifier go with the
// last sheet that watches it.
//
//   EventRemindersNotifier& reminders = container.read(eventRemindersProvider(event.id).notifier());
//   engine::spawn(reminders.reload(), alive_, "event reminders");
//   engine::Task<void> removing = reminders.remove("r1");   // throws the refusal

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "clientcore/features/calendar/records/reminder_records.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/provider_family.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::calendar {

struct EventRemindersState {
  std::vector<EventReminder> reminders;
  bool loading = true;
  std::exception_ptr error;

  bool operator==(const EventRemindersState&) const = default;
};

class EventRemindersNotifier : public engine::Notifier<EventRemindersState> {
 public:
  EventRemindersNotifier(engine::Ref& ref, const std::string& eventId);

  const std::string& eventId() const { return eventId_; }
  // The loading state without an error, then a load.
  engine::Task<void> reload();
  // A load that replaces the list, or keeps it and holds the failure.
  engine::Task<void> load();
  // Sends a reminder of this event at `time` for the meeting `meetingName`, then loads the list; the
  // refusal is thrown (nothing is loaded then).
  engine::Task<void> add(std::string meetingName, ReminderClock::time_point time);
  // Removes the reminder `reminderId`; once the service confirmed it, the entries with that id leave the
  // list. The refusal is thrown and the list stays.
  engine::Task<void> remove(std::string reminderId);

 private:
  engine::Task<void> sendNew(std::string meetingName, ReminderClock::time_point time);
  engine::Task<void> sendRemoval(std::string reminderId);

  std::string eventId_;
  std::shared_ptr<ApiClient> api_;
  engine::LatestWins loads_;
};

inline const engine::NotifierProviderFamily<EventRemindersNotifier, std::string> eventRemindersProvider{
    "eventRemindersProvider", engine::autoDispose};

}  // namespace velmora::calendar
