/*
 * Turns taps on reminder offsets into profile updates. toggle puts the new list into the state
 * before anything is sent, and sendLatest loops, reading that list afresh for each request, until
 * a request ends with no tap made meanwhile. The sending flag admits one loop at a time, and the
 * ticket from runs_ tells a loop that has waited for the profile whether a newer one has begun.
 */
#include "clientcore/features/calendar/state/reminder_offsets_notifier.h"

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/providers/account_providers.h"
#include "clientcore/features/calendar/records/reminder_records.h"
#include "engine/async/settle.h"

namespace velmora::calendar {

std::vector<std::int64_t> ReminderOffsetsState::shown(const BasicProfile* profile) const {
  if (pending) return *pending;
  return profile ? profile->reminderMinutesBefore : std::vector<std::int64_t>{};
}

ReminderOffsetsNotifier::ReminderOffsetsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), ReminderOffsetsState{}) {}

engine::Task<void> ReminderOffsetsNotifier::toggle(std::int64_t minutes, const BasicProfile* profile) {
  ReminderOffsetsState next = state();
  // Built on the shown list, not the profile's, so that a second tap before the first is confirmed
  // keeps both changes.
  next.pending = toggledReminderOffsets(state().shown(profile), minutes);
  setState(std::move(next));
  return runOwnWork(sendLatest(), "reminder offsets");
}

engine::Task<void> ReminderOffsetsNotifier::sendLatest() {
  if (state().sending) {
    again_ = true;
    co_return;
  }
  const engine::LatestWins::Ticket run = runs_.begin();
  ReminderOffsetsState sending = state();
  sending.sending = true;
  setState(std::move(sending));
  do {
    // Cleared before the list is read: a tap during the await raises it again and so gets a
    // further pass.
    again_ = false;
    const std::vector<std::int64_t> offsets = state().pending.value_or(std::vector<std::int64_t>{});
    const std::shared_ptr<ApiClient> api = ref().read(apiClientProvider);
    engine::Task<void> request = api->updateProfile(ProfileUpdate{.reminderMinutesBefore = offsets});
    const engine::JobOutcome<void> sent = co_await engine::settle(std::move(request));
    if (sent.failed()) {
      again_ = false;
      // The fresh state also clears sending, without which later taps would never start a loop
      // again.
      setState(ReminderOffsetsState{});
      ref().invalidate(profileProvider);
      std::rethrow_exception(sent.error());
    }
  } while (again_);
  ReminderOffsetsState sent = state();
  // Only sending is cleared here; pending stays until the reload ends, or the old profile's list
  // would show for a moment.
  sent.sending = false;
  setState(std::move(sent));
  ref().invalidate(profileProvider);
  engine::Task<BasicProfile> reloading = ref().readFuture(profileProvider);
  (void)co_await engine::settle(std::move(reloading));
  // A tap while the profile loaded started a run of its own, which shows its list until it is confirmed.
  if (state().sending || !run.current()) co_return;
  setState(ReminderOffsetsState{});
}

}  // namespace velmora::calendar
