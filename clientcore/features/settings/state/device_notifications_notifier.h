#pragma once

// DeviceNotificationsNotifier (deviceNotificationsProvider): the account's active devices and the mute of
// each one's notifications. A load keeps the last list until the new one lands and keeps it beside the
// failure when it fails (a 401 is the session's to answer: it shows nothing); no load starts while a mute is
// on its way. A mute shows at once and is this notifier's own work: a refusal puts the device back as it was
// even after the page closed, and is thrown to the page. A second change of the same device meanwhile does
// nothing.
//
//   engine::spawn(ref.read(deviceNotificationsProvider.notifier()).load(), alive_, "device notifications");

#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/settings/state/device_notification_rules.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora::settings {

struct DeviceNotificationsState {
  // None until the first list lands.
  std::optional<std::vector<NotifiedDevice>> devices;
  // The failure of the latest load.
  std::exception_ptr error;
  bool loading = false;
  // The devices whose mute is on its way.
  std::set<std::string> pending;

  bool operator==(const DeviceNotificationsState&) const = default;
};

class DeviceNotificationsNotifier : public engine::Notifier<DeviceNotificationsState> {
 public:
  explicit DeviceNotificationsNotifier(engine::Ref ref);

  // Loads the list; nothing while a load or a mute runs.
  engine::Task<void> load();
  // Mutes or unmutes the device's notifications. False, sending nothing, before a list, while a load runs,
  // for a device not listed and while the device's change is on its way.
  engine::Task<bool> setMuted(std::string deviceId, bool muted);

 private:
  engine::Task<void> sendMute(std::string deviceId, bool muted);
  void markMuted(const std::string& deviceId, bool muted);

  std::shared_ptr<ApiClient> api_;
};

inline const engine::NotifierProvider<DeviceNotificationsNotifier> deviceNotificationsProvider{
    "deviceNotificationsProvider", engine::autoDispose};

}  // namespace velmora::settings
