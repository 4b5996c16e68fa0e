#pragma once

// DeviceLimitNotifier (deviceLimitProvider): the state of the device limit screen without any widget: the
// shared device list (DeviceListController, logged as the limit screen's) and what removing a device means
// here. A removal the user confirmed is the notifier's own work, one at a time (one confirmed while another
// runs waits for its turn, its row busy). After each removal it asks the service whether there is room now;
// with room, a refreshed session of full scope means this device may go on: that session lands in
// `fullAccess` and no further removal follows (the screen then finishes the sign-in with it). Otherwise the
// list is loaded again and the removal counts in `removed`; a failed one counts in `failed` with its failure
// kept, so that the screen tells each once.
//
//   ref.read(deviceLimitProvider.notifier()).remove("device-2");

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/auth/auth_token_response.h"
#include "clientcore/core/providers/device_list_controller.h"
#include "clientcore/features/devices/api/devices_requests.h"
#include "engine/async/task.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"

namespace velmora {
class AuthService;
}  // namespace velmora

namespace velmora::devices {

struct DeviceLimitState {
  DeviceListState list;
  std::uint64_t removed = 0;
  std::uint64_t failed = 0;
  std::exception_ptr failure;
  // The full session a removal gave this device, and how many removals did (the screen acts on a change).
  std::optional<AuthTokenResponse> fullAccess;
  std::uint64_t granted = 0;
};

class DeviceLimitNotifier : public engine::Notifier<DeviceLimitState> {
 public:
  static constexpr std::string_view kLogName = "DeviceManagement";

  explicit DeviceLimitNotifier(engine::Ref ref);

  // Loads the list again (the list on screen stays meanwhile); a failure is kept in list.loadError.
  engine::Task<void> load();
  // Removes the device in its turn; nothing while its row is busy already.
  void remove(std::string deviceId);

 private:
  engine::Task<void> removeInTurn(std::string deviceId);
  // The full session when removing the device gave this one full access; nothing when the list was loaded
  // again instead. Throws the removal's failure.
  engine::Task<std::optional<AuthTokenResponse>> removeOne(std::string deviceId);
  void publish();

  std::shared_ptr<ApiClient> api_;
  std::shared_ptr<AuthService> auth_;
  DeviceListController list_;
};

inline const engine::NotifierProvider<DeviceLimitNotifier> deviceLimitProvider{"deviceLimitProvider",
                                                                               engine::autoDispose};

}  // namespace velmora::devices
