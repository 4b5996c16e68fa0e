#pragma once

// The device limit screen's own request, on ApiClient's generic operations: whether the plan has room for
// this device now. (The device list and a device's removal are shared: ApiClient, DeviceListController.)
//
//   const DeviceSpace space = co_await checkDeviceSpace(api);

#include <memory>
#include <nlohmann/json.hpp>

#include "clientcore/core/api/api_client.h"
#include "engine/async/task.h"

namespace velmora::devices {

// The answer of the check: whether the plan has room for this device now ("has_space" true; anything else,
// a value of another type too, is no room).
struct DeviceSpace {
  bool hasSpace = false;

  static DeviceSpace fromJson(const nlohmann::json& json);
  bool operator==(const DeviceSpace&) const = default;
};

// POST "/me/devices/check-space" without a body. An answer that is no object fails with JsonTypeError.
engine::Task<DeviceSpace> checkDeviceSpace(std::shared_ptr<ApiClient> api);

}  // namespace velmora::devices
