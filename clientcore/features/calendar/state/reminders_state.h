#pragma once

// The state behind the call reminders:
//
//   remindersProvider   every reminder of the account (GET "/me/reminders"), sorted by reminder time; loaded
//                       while a screen watches it, dropped when none does.
//
// The default offsets the screen edits are ReminderOffsetsNotifier's (reminder_offsets_notifier.h), its other
// writes ReminderWritesNotifier's (reminder_writes_notifier.h).

#include <memory>
#include <vector>

#include "clientcore/features/calendar/records/reminder_records.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"

namespace velmora::calendar {

namespace detail {
engine::Task<std::vector<Reminder>> loadReminders(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<std::vector<Reminder>> remindersProvider{
    "remindersProvider", detail::loadReminders, engine::autoDispose};

}  // namespace velmora::calendar
