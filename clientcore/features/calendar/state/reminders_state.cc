#include "clientcore/features/calendar/state/reminders_state.h"

#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/calendar/api/calendar_requests.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"

namespace velmora::calendar {

namespace detail {

engine::Task<std::vector<Reminder>> loadReminders(engine::Ref& ref) {
  const std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
  engine::Task<std::vector<Reminder>> fetching = getReminders(api);
  co_return co_await std::move(fetching);
}

}  // namespace detail

ReminderOffsets::ReminderOffsets(engine::ProviderContainer& container, Hooks hooks)
    : container_(container), hooks_(std::move(hooks)) {}

std::vector<std::int64_t> ReminderOffsets::shown(const BasicProfile* profile) const {
  if (pending_) return *pending_;
  return profile ? profile->reminderMinutesBefore : std::vector<std::int64_t>{};
}

void ReminderOffsets::toggle(std::int64_t minutes, const BasicProfile* profile) {
  if (!attached_) return;
  pending_ = toggledReminderOffsets(shown(profile), minutes);
  notifyChanged();
  engine::spawn(flush(), "reminder offsets");
}

void ReminderOffsets::detach() {
  attached_ = false;
  hooks_ = {};
}

void ReminderOffsets::notifyChanged() const {
  if (attached_ && hooks_.changed) hooks_.changed();
}

engine::Task<void> ReminderOffsets::flush() {
  if (flushing_) {
    flushAgain_ = true;
    co_return;
  }
  // Held for the whole loop: the screen may go while a request is in flight.
  const std::shared_ptr<ReminderOffsets> self = shared_from_this();
  flushing_ = true;
  const engine::LatestWins::Ticket flush = flushes_.begin();
  do {
    flushAgain_ = false;
    const std::vector<std::int64_t> offsets = pending_.value_or(std::vector<std::int64_t>{});
    std::shared_ptr<ApiClient> api = container_.read(apiClientProvider);
    engine::Task<void> sending = api->updateProfile(ProfileUpdate{.reminderMinutesBefore = offsets});
    const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
    if (sent.failed()) {
      flushing_ = false;
      if (!attached_) co_return;
      pending_.reset();
      container_.invalidate(profileProvider);
      notifyChanged();
      if (hooks_.failed) hooks_.failed(sent.error());
      co_return;
    }
  } while (flushAgain_ && attached_);
  flushing_ = false;
  container_.invalidate(profileProvider);
  engine::Task<BasicProfile> reloading = container_.future(profileProvider);
  (void)co_await engine::settle(std::move(reloading));
  if (!attached_ || flushing_ || !flush.current()) co_return;
  pending_.reset();
  notifyChanged();
}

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
