#pragma once

// DeviceLimitController: the state of the device limit screen without any widget: the shared device list
// (DeviceListController) and what removing a device means here. Removing a device asks the service whether
// there is room now; with room, a refreshed session of full scope means this device may go on (the screen
// then finishes the sign-in); otherwise the list is loaded again. The screen owns the controller; its tasks
// die with it.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/providers/device_list_controller.h"
#include "engine/async/task.h"

namespace velmora::devices {

using DeviceLimitState = DeviceListState;

class DeviceLimitController {
 public:
  DeviceLimitController(ApiClient& api, AuthService& auth, std::function<void()> onChange);

  const DeviceLimitState& state() const { return list_.state(); }

  // Never throws (but CancelledError): a failure is kept in the state and logged.
  engine::Task<void> load() { return list_.load(); }

  // The full session when removing the device gave this one full access; nothing when the list was loaded
  // again instead. Throws the removal's failure.
  engine::Task<std::optional<AuthTokenResponse>> remove(std::string deviceId);
  void clearRemoving() { list_.clearRemoving(); }
  void queueRemoval(std::string deviceId) { list_.queueRemoval(std::move(deviceId)); }
  std::optional<std::string> takeQueuedRemoval() { return list_.takeQueuedRemoval(); }

 private:
  ApiClient& api_;
  AuthService& auth_;
  DeviceListController list_;
};

}  // namespace velmora::devices
