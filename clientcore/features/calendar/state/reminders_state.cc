/*
 * Fetches the account's reminders for remindersProvider, watching the API client where the
 * notifiers only read it, which ties the list to the client in use.
 */
#include "clientcore/features/calendar/state/reminders_state.h"

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/calendar/api/calendar_requests.h"

namespace velmora::calendar {

namespace detail {

engine::Task<std::vector<Reminder>> loadReminders(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<Reminder>> fetching = getReminders(api);
  co_return co_await std::move(fetching);
}

}  // namespace detail

}  // namespace velmora::calendar
