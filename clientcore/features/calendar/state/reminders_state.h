#pragma once

// The state behind the call reminders:
//
//   remindersProvider   every reminder of the account (GET "/me/reminders"), sorted by reminder time; loaded
//                       while a screen watches it, dropped when none does.
//
// The default offsets the screen edits are ReminderOffsetsNotifier's (reminder_offsets_notifier.h).

#include <memory>
#include <string>
#include <vector>

#include "clientcore/features/calendar/records/reminder_records.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider_container.h"

namespace velmora::calendar {

namespace detail {
engine::Task<std::vector<Reminder>> loadReminders(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<std::vector<Reminder>> remindersProvider{
    "remindersProvider", detail::loadReminders, engine::autoDispose};

// POST "/me/profile" with {"call_reminder_enabled": on}.
engine::Task<void> setReminderCalls(engine::ProviderContainer& container, bool on);
// DELETE "/me/reminders/{id}", then the upcoming list loads again; a refusal is thrown and changes nothing.
engine::Task<void> removeReminder(engine::ProviderContainer& container, std::string reminderId);

}  // namespace velmora::calendar
