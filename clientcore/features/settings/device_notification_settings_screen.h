#pragma once

// DeviceNotificationSettingsScreen: the account's active devices, each with a switch that mutes
// notifications on that device alone. The list comes from the service (the current device first); F5 or the
// header's refresh loads it again, except while a mute is being sent. A switch is shown at once and put back
// with the error when the service refuses. A failed refresh keeps the list under the error; a 401 shows
// nothing (the session's handling answers it). The list and the mutes are DeviceNotificationsNotifier's.

#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "clientcore/core/views/settings_page.h"
#include "clientcore/features/settings/state/device_notifications_notifier.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class DeviceNotificationSettingsScreen : public SettingsPage {
 public:
  DeviceNotificationSettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                                   engine::ProviderContainer& container);

  void reload();

 private:
  void render();
  void renderSoon();
  engine::Task<void> setMuted(std::string deviceId, bool muted);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::Ref ref_;
  settings::DeviceNotificationsState state_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
