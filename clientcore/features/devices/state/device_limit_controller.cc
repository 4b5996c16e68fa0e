#include "clientcore/features/devices/state/device_limit_controller.h"

#include <utility>

#include "engine/async/errors.h"

namespace velmora::devices {

DeviceLimitController::DeviceLimitController(ApiClient& api, AuthService& auth,
                                             std::function<void()> onChange)
    : api_(api),
      auth_(auth),
      list_(api, DeviceListLog{.name = "DeviceManagement", .level = LogLevel::error}, std::move(onChange)) {}

engine::Task<std::optional<AuthTokenResponse>> DeviceLimitController::remove(std::string deviceId) {
  co_await list_.remove(deviceId);
  try {
    const nlohmann::json space = co_await api_.checkDeviceSpace();
    bool hasSpace = false;
    if (space.is_object()) {
      const auto found = space.find("has_space");
      hasSpace = found != space.end() && found->is_boolean() && found->get<bool>();
    }
    if (hasSpace) {
      std::optional<AuthTokenResponse> session = co_await auth_.refreshSession();
      if (session && session->scope == AuthTokenResponse::kFullScope) co_return session;
    }
  } catch (const engine::CancelledError&) {
    // Not settle(): nothing is turned into a value; a failure of the steps after the removal is logged and
    // goes on to the screen, a cancellation goes on without a log line.
    throw;
  } catch (...) {
    list_.logFailure("Failed to remove device", std::current_exception());
    throw;
  }
  co_await list_.load();
  co_return std::nullopt;
}

}  // namespace velmora::devices
