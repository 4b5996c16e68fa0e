/*
 * Loads the account's devices and removes one, writing each step to state_ and reporting it
 * through onChange_. A removal ends in load() unless a refreshed session of full scope comes back.
 * Overlapping loads are told apart by generation_, so that only the latest one writes its outcome.
 */
#include "clientcore/features/devices/device_limit_controller.h"

#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"

namespace velmora {
namespace {

constexpr std::string_view kComponent = "DeviceManagement";

void logFailure(std::string_view message, const std::exception_ptr& error) {
  devError(message, {.name = std::string(kComponent), .error = engine::describeException(error)});
}

}  // namespace

DeviceLimitController::DeviceLimitController(ApiClient& api, AuthService& auth,
                                             std::function<void()> onChange)
    : api_(api), auth_(auth), onChange_(std::move(onChange)) {}

void DeviceLimitController::changed() {
  if (onChange_) onChange_();
}

engine::Task<void> DeviceLimitController::load() {
  const std::uint64_t generation = ++generation_;
  state_.loading = true;
  state_.loadError = nullptr;
  changed();
  std::exception_ptr failure;
  try {
    const nlohmann::json answer = co_await api_.listDevices();
    // Another load() may have begun during the wait. If this one took number 1 and the other 2,
    // the older answer is dropped here and loading stays true for the newer.
    if (generation != generation_) co_return;
    // Parsed into a local first: if this throws, devices, limit and count stay as they were.
    DeviceList list = DeviceList::fromJson(answer);
    state_.devices = std::move(list.devices);
    state_.deviceLimit = list.deviceLimit;
    state_.activeCount = list.activeCount;
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (generation != generation_) co_return;
  if (failure) {
    state_.loadError = failure;
    logFailure("Failed to load devices", failure);
  }
  state_.loading = false;
  changed();
}

engine::Task<std::optional<AuthTokenResponse>> DeviceLimitController::remove(std::string deviceId) {
  // Neither success nor failure resets this; it stays until clearRemoving().
  state_.removingId = deviceId;
  changed();
  try {
    (void)co_await api_.removeDevice(deviceId);
    const nlohmann::json space = co_await api_.checkDeviceSpace();
    bool hasSpace = false;
    if (space.is_object()) {
      const auto found = space.find("has_space");
      hasSpace = found != space.end() && found->is_boolean() && found->get<bool>();
    }
    if (hasSpace) {
      std::optional<AuthTokenResponse> session = co_await auth_.refreshSession();
      // No session, or one of a narrower scope, falls through to the reload below.
      if (session && session->scope == AuthTokenResponse::kFullScope) co_return session;
    }
  } catch (const engine::CancelledError&) {
    throw;
  } catch (...) {
    logFailure("Failed to remove device", std::current_exception());
    throw;
  }
  co_await load();
  co_return std::nullopt;
}

void DeviceLimitController::clearRemoving() {
  if (!state_.removingId) return;
  state_.removingId.reset();
  changed();
}

}  // namespace velmora
