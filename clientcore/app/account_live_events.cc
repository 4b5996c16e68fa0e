/*
 * Turns two account events into sign-outs of this device. Each subscription's handler logs the
 * event and spawns a coroutine that awaits this device's id and compares it with the id in the
 * event. On a match, a removal clears the local session and navigates to the login route, while a
 * revocation hands over to the auth service's forced logout. The coroutines are spawned with
 * alive_, and services are read from the container when needed.
 */
#include "clientcore/app/account_live_events.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "clientcore/app/router_provider.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "clientcore/core/auth/device_id_manager_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/navigation/routes.h"
#include "engine/async/spawn.h"

namespace velmora {
namespace {

constexpr std::string_view kMain = "Main";

}  // namespace

AccountLiveEvents::AccountLiveEvents(engine::ProviderContainer& container)
    : container_(container),
      removals_(live::accountEvents.on<live::DeviceRemoved>(
          container, [this](const live::DeviceRemoved& event) { onDeviceRemoved(event); })),
      revocations_(live::accountEvents.on<live::TokenRevoked>(
          container, [this](const live::TokenRevoked& event) { onTokenRevoked(event); })) {}

void AccountLiveEvents::onDeviceRemoved(const live::DeviceRemoved& event) {
  devInfo("SSE: Device removed", kMain);
  engine::spawn(signOutIfThisDevice(event.deviceId), alive_, "SSE device_removed");
}

// Takes the id by value: the coroutine suspends while the event behind the handler's reference may
// go away.
engine::Task<void> AccountLiveEvents::signOutIfThisDevice(std::optional<std::string> removedDeviceId) {
  std::shared_ptr<DeviceIdManager> deviceIds = container_.read(deviceIdManagerProvider);
  const std::string current = co_await deviceIds->getOrCreateDeviceId();
  // An empty optional compares unequal to every string, so a removal that names no device also
  // ends here, logged with a null "removed".
  if (removedDeviceId != current) {
    devInfo("SSE: Another device was removed, ignoring", kMain,
            {{"removed", removedDeviceId ? nlohmann::json(*removedDeviceId) : nlohmann::json(nullptr)},
             {"current", current}});
    co_return;
  }
  devInfo("SSE: This device was removed, logging out", kMain);
  std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  // The local sign-out marks the session ended before its first wait, so the sign-in screen is reached
  // signed out; it finishes on its own.
  engine::spawn(auth->clearLocalSession(), alive_, "SSE device_removed sign-out");
  container_.read(routerProvider)->go(routes::login);
}

void AccountLiveEvents::onTokenRevoked(const live::TokenRevoked& event) {
  devInfo("SSE: token_revoked received", kMain);
  // An event without a device id stops here, before any coroutine starts.
  if (event.deviceId.empty()) return;
  engine::spawn(forceLogoutIfThisDevice(event.deviceId, event.reason), alive_, "SSE token_revoked");
}

engine::Task<void> AccountLiveEvents::forceLogoutIfThisDevice(std::string deviceId, std::string reason) {
  std::shared_ptr<DeviceIdManager> deviceIds = container_.read(deviceIdManagerProvider);
  const std::string current = co_await deviceIds->getOrCreateDeviceId();
  if (deviceId != current) co_return;
  std::shared_ptr<AuthService> auth = container_.read(authServiceProvider);
  // The reason is appended as received: "expired" gives "sse_token_revoked:expired".
  co_await auth->forceLogout("sse_token_revoked:" + reason);
}

}  // namespace velmora
