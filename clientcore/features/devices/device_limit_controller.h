#pragma once

// DeviceLimitController: the state of the device limit screen without any widget: the account's devices, the
// plan's limit and how many are in use, a failed load (the list keeps what it had), and the device being
// removed. Removing a device asks the service whether there is room now; with room, a refreshed session of
// full scope means this device may go on (the screen then finishes the sign-in); otherwise the list is
// loaded again. The screen owns the controller; its tasks die with it.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/models/device_info.h"
#include "engine/async/task.h"

namespace velmora {

struct DeviceLimitState {
  // None until the first load succeeds.
  std::optional<std::vector<DeviceInfo>> devices;
  std::exception_ptr loadError;
  std::int64_t deviceLimit = 1;
  std::int64_t activeCount = 0;
  bool loading = true;
  std::optional<std::string> removingId;
};

class DeviceLimitController {
 public:
  DeviceLimitController(ApiClient& api, AuthService& auth, std::function<void()> onChange);

  const DeviceLimitState& state() const { return state_; }

  // Never throws (but CancelledError): a failure is kept in the state and logged.
  engine::Task<void> load();

  // The full session when removing the device gave this one full access; nothing when the list was loaded
  // again instead. Throws the removal's failure.
  engine::Task<std::optional<AuthTokenResponse>> remove(std::string deviceId);
  void clearRemoving();

 private:
  void changed();

  ApiClient& api_;
  AuthService& auth_;
  std::function<void()> onChange_;
  DeviceLimitState state_;
  std::uint64_t generation_ = 0;
};

}  // namespace velmora
