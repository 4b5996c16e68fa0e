#pragma once

// ReminderWritesNotifier (reminderWritesProvider): the reminders screen's writes besides the default offsets
// (ReminderOffsetsNotifier): the switch for reminder calls and the removal of one reminder. Each is the
// notifier's own work, so that one whose screen went before the answer still lands and reloads what it
// changed; a refusal is thrown and changes nothing.
//
//   engine::Task<void> removing = ref.read(reminderWritesProvider.notifier()).remove("r1");
//   const engine::JobOutcome<void> removed = co_await engine::settle(std::move(removing));

#include <string>

#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::calendar {

// Nothing of its own to show: what it changes is the profile's and remindersProvider's.
struct ReminderWritesState {
  bool operator==(const ReminderWritesState&) const = default;
};

class ReminderWritesNotifier : public engine::Notifier<ReminderWritesState> {
 public:
  explicit ReminderWritesNotifier(engine::Ref ref);

  // POST "/me/profile" with {"call_reminder_enabled": on}, then the profile loads again.
  engine::Task<void> setReminderCalls(bool on);
  // DELETE "/me/reminders/{id}", then the upcoming list loads again.
  engine::Task<void> remove(std::string reminderId);

 private:
  engine::Task<void> sendingCalls(bool on);
  engine::Task<void> removing(std::string reminderId);
};

inline const engine::NotifierProvider<ReminderWritesNotifier> reminderWritesProvider{"reminderWritesProvider",
                                                                                     engine::autoDispose};

}  // namespace velmora::calendar
