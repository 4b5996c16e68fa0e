#pragma once

// ReminderOffsetsNotifier (reminderOffsetsProvider): the default reminder offsets the reminders screen edits.
// A tap changes the shown list at once; sends are coalesced: one request in flight, every request carrying
// the complete latest list, and one more request when taps came in meanwhile, so that the last request sent
// holds the latest choice. The sends are this notifier's own work: they run to their end when the screen that
// asked has gone, and the notifier lives while a screen watches it or a send is on its way. A refusal drops
// the unsent choices (the profile's list shows again) and is thrown to the tap that started the sends. Once
// the last send is confirmed the fresh profile replaces the pending list.
//
//   ReminderOffsetsNotifier& offsets = ref.read(reminderOffsetsProvider.notifier());
//   co_await offsets.toggle(30, profile);   // sends {"reminder_minutes_before": [..., 30, ...]}

#include <cstdint>
#include <optional>
#include <vector>

#include "clientcore/core/models/account/basic_profile.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::calendar {

struct ReminderOffsetsState {
  // The list the user chose that the profile does not show yet.
  std::optional<std::vector<std::int64_t>> pending;
  bool sending = false;

  // The pending list when there is one, else the profile's (none yet: empty).
  std::vector<std::int64_t> shown(const BasicProfile* profile) const;
  bool operator==(const ReminderOffsetsState&) const = default;
};

class ReminderOffsetsNotifier : public engine::Notifier<ReminderOffsetsState> {
 public:
  explicit ReminderOffsetsNotifier(engine::Ref ref);

  // Adds or removes `minutes` and sends the list. While an earlier tap's sends run, the list goes with their
  // next request and this returns at once; else it returns when the sends ended and throws a refusal.
  engine::Task<void> toggle(std::int64_t minutes, const BasicProfile* profile);

 private:
  engine::Task<void> sendLatest();

  bool again_ = false;
  // Sends that a newer run followed leave the pending list to that one.
  engine::LatestWins runs_;
};

inline const engine::NotifierProvider<ReminderOffsetsNotifier> reminderOffsetsProvider{
    "reminderOffsetsProvider", engine::autoDispose};

}  // namespace velmora::calendar
