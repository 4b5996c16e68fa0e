#include "clientcore/features/calendar/state/reminders_state.h"

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/calendar/api/calendar_requests.h"

namespace velmora::calendar {

namespace detail {

engine::Task<std::vector<Reminder>> loadReminders(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<Reminder>> fetching = getReminders(api);
  co_return co_await std::move(fetching);
}

}  // namespace detail

engine::Task<void> setReminderCalls(engine::ProviderContainer& container, bool on) {
  std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<void> sending = api->updateProfile(ProfileUpdate{.callReminderEnabled = on});
  co_await std::move(sending);
  container.invalidate(profileProvider);
}

engine::Task<void> removeReminder(engine::ProviderContainer& container, std::string reminderId) {
  std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
  engine::Task<void> removing = deleteReminder(api, std::move(reminderId));
  co_await std::move(removing);
  container.invalidate(remindersProvider);
}

}  // namespace velmora::calendar
