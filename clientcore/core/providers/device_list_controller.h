#pragma once

// DeviceListController: the account's device list as both device screens keep it, without any widget: the
// devices, the plan's limit and how many are in use, a failed load (the list keeps what it had), the one
// device being removed and the removals confirmed meanwhile, which wait for their turn. A load that a newer
// one has overtaken changes nothing. Each screen keeps its own texts, confirmation and what follows a
// removal; the owner of the controller owns its tasks.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/logging/log_level.h"
#include "clientcore/core/models/account/device_info.h"
#include "engine/async/latest_wins.h"
#include "engine/async/task.h"

namespace velmora {

struct DeviceListState {
  // None until the first load succeeds.
  std::optional<std::vector<DeviceInfo>> devices;
  std::exception_ptr loadError;
  std::int64_t deviceLimit = 1;
  std::int64_t activeCount = 0;
  // True while any load runs, also one behind a list already shown.
  bool loading = true;
  std::optional<std::string> removingId;
  // Removals confirmed while another ran, in the order confirmed.
  std::vector<std::string> queuedIds;

  // Whether the device's row shows its removal busy: running or waiting for its turn.
  bool removalBusy(const std::string& deviceId) const;
  bool operator==(const DeviceListState&) const = default;
};

// Who logs the controller's failures, and how loudly.
struct DeviceListLog {
  std::string name;
  LogLevel level = LogLevel::warn;
};

class DeviceListController {
 public:
  DeviceListController(ApiClient& api, DeviceListLog log, std::function<void()> onChange);

  const DeviceListState& state() const { return state_; }

  // Never throws (but CancelledError): a failure is kept in the state and logged.
  engine::Task<void> load();

  // Marks the device as the one being removed and removes it on the service. Throws the failure, logged;
  // the mark stays until clearRemoving, so that the row stays busy while the owner's next step runs.
  engine::Task<void> remove(std::string deviceId);
  void clearRemoving();

  // A removal confirmed while another runs waits for it; its row shows busy meanwhile.
  void queueRemoval(std::string deviceId);
  // The next waiting removal whose device is still in the list (those gone meanwhile are dropped), taken
  // off the queue; nothing when none waits.
  std::optional<std::string> takeQueuedRemoval();

  // Logs a failure of the owner's removal steps the way the controller logs its own.
  void logFailure(std::string_view message, const std::exception_ptr& error) const;

 private:
  void changed();

  ApiClient& api_;
  DeviceListLog log_;
  std::function<void()> onChange_;
  DeviceListState state_;
  engine::LatestWins loads_;
};

}  // namespace velmora
