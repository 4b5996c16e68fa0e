/*
 * Sends single writes and refreshes what they change. The public methods hand a coroutine to
 * runOwnWork, and the coroutine awaits its request before it invalidates the provider holding the
 * changed data. A failed request throws out of the co_await, so the invalidation is skipped and
 * the loaded data stays.
 */
#include "clientcore/features/calendar/state/reminder_writes_notifier.h"

#include <memory>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "clientcore/features/calendar/state/reminders_state.h"

namespace velmora::calendar {

ReminderWritesNotifier::ReminderWritesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), ReminderWritesState{}) {}

engine::Task<void> ReminderWritesNotifier::setReminderCalls(bool on) {
  return runOwnWork(sendingCalls(on), "reminder calls");
}

engine::Task<void> ReminderWritesNotifier::remove(std::string reminderId) {
  return runOwnWork(removing(std::move(reminderId)), "remove reminder");
}

engine::Task<void> ReminderWritesNotifier::sendingCalls(bool on) {
  const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
  engine::Task<void> sending = api->updateProfile(ProfileUpdate{.callReminderEnabled = on});
  co_await std::move(sending);
  ref().invalidate(profileProvider);
}

// The id is taken by value, so the coroutine owns it and needs no string of the caller's once it
// is suspended.
engine::Task<void> ReminderWritesNotifier::removing(std::string reminderId) {
  engine::Task<void> deleting = deleteReminder(ref().read(apiClientProvider), std::move(reminderId));
  co_await std::move(deleting);
  ref().invalidate(remindersProvider);
}

}  // namespace velmora::calendar
