#pragma once

// RemindersScreen ("/settings/reminders"): the account's reminder calls. A switch turns them on or off (sent
// at once; the switch shows the profile's value once the service confirmed it). While they are on, the
// default reminder times that new events get are chips that change at once and are sent coalesced
// (ReminderOffsetsNotifier, whose sends outlive the screen), and the upcoming reminders are listed by
// meeting, each one removable after a question. The list loads from the first frame, also while reminder
// calls are off.

#include <gtkmm/box.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "clientcore/core/models/account/basic_profile.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/features/calendar/state/reminder_offsets_notifier.h"
#include "clientcore/features/calendar/state/reminder_writes_notifier.h"
#include "clientcore/features/calendar/state/reminders_state.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::calendar {

class RemindersScreen : public SettingsPage {
 public:
  RemindersScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                  engine::ProviderContainer& container);
  ~RemindersScreen() override;

 private:
  void render();
  void renderSoon();
  Gtk::Widget* upcoming();
  Gtk::Widget* meetingRow(const ReminderGroup& group);

  engine::Task<void> toggleReminders(bool on);
  engine::Task<void> toggleOffset(std::int64_t minutes);
  engine::Task<void> confirmRemove(Reminder reminder);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  engine::AsyncValue<BasicProfile> profile_;
  engine::AsyncValue<std::vector<Reminder>> reminders_;
  ReminderOffsetsState offsets_;
  bool savingSwitch_ = false;
  bool deleting_ = false;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::calendar
