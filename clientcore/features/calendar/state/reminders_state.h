#pragma once

// The state behind the call reminders:
//
//   remindersProvider   every reminder of the account (GET "/me/reminders"), sorted by reminder time; loaded
//                       while a screen watches it, dropped when none does.
//   ReminderOffsets     the default offsets being edited on the reminders screen. A tap changes the shown
//                       list at once; sends are coalesced: one request in flight, every request carrying the
//                       complete latest list, and one more request when taps came in meanwhile. A refusal
//                       drops the unsent choices (the profile's list shows again) and is reported. Once the
//                       last send is confirmed the fresh profile replaces the pending list. It is shared: a
//                       request in flight when the screen goes away finishes, and the loop ends after it.
//
//   auto offsets = std::make_shared<ReminderOffsets>(container, hooks);
//   offsets->toggle(30, profile);   // sends {"reminder_minutes_before": [..., 30, ...]}

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/basic_profile.h"
#include "clientcore/features/calendar/records/reminder_records.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"
#include "engine/state/future_provider.h"
#include "engine/state/provider_container.h"

namespace velmora::calendar {

namespace detail {
engine::Task<std::vector<Reminder>> loadReminders(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProvider<std::vector<Reminder>> remindersProvider{
    "remindersProvider", detail::loadReminders, engine::autoDispose};

class ReminderOffsets : public std::enable_shared_from_this<ReminderOffsets> {
 public:
  struct Hooks {
    std::function<void()> changed;                   // the shown list changed
    std::function<void(std::exception_ptr)> failed;  // a send was refused
  };

  ReminderOffsets(engine::ProviderContainer& container, Hooks hooks);

  // The pending list when there is one, else the profile's (none yet: empty).
  std::vector<std::int64_t> shown(const BasicProfile* profile) const;
  // Adds or removes `minutes` and starts sending (without waiting for it).
  void toggle(std::int64_t minutes, const BasicProfile* profile);
  // The owner is gone: nothing is shown or reported any more, and no further list is sent.
  void detach();

  const std::optional<std::vector<std::int64_t>>& pending() const { return pending_; }
  bool flushing() const { return flushing_; }
  // Runs the send loop; returns at once when one is running (it sends the newer list).
  engine::Task<void> flush();

 private:
  bool attached() const { return attached_; }
  void notifyChanged() const;

  engine::ProviderContainer& container_;
  Hooks hooks_;
  bool attached_ = true;
  std::optional<std::vector<std::int64_t>> pending_;
  bool flushing_ = false;
  bool flushAgain_ = false;
  // A loop that a newer one followed leaves the pending list to that one.
  engine::LatestWins flushes_;
};

// POST "/me/profile" with {"call_reminder_enabled": on}.
engine::Task<void> setReminderCalls(engine::ProviderContainer& container, bool on);
// DELETE "/me/reminders/{id}", then the upcoming list loads again; a refusal is thrown and changes nothing.
engine::Task<void> removeReminder(engine::ProviderContainer& container, std::string reminderId);

}  // namespace velmora::calendar
