#include "clientcore/features/devices/state/device_limit_notifier.h"

#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/auth/auth_service.h"
#include "clientcore/core/auth/auth_service_provider.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora::devices {

DeviceLimitNotifier::DeviceLimitNotifier(engine::Ref ref)
    : Notifier(std::move(ref), DeviceLimitState{}),
      api_(this->ref().read(apiClientProvider)),
      auth_(this->ref().read(authServiceProvider)),
      list_(*api_, DeviceListLog{.name = std::string(kLogName), .level = LogLevel::error},
            [this] { publish(); }) {}

void DeviceLimitNotifier::publish() {
  DeviceLimitState next = state();
  next.list = list_.state();
  setState(std::move(next));
}

engine::Task<void> DeviceLimitNotifier::load() { return runOwnWork(list_.load(), "load devices"); }

void DeviceLimitNotifier::remove(std::string deviceId) {
  if (list_.state().removalBusy(deviceId) || state().fullAccess) return;
  // Another removal runs: this one waits for it, its row busy meanwhile, and follows it.
  if (list_.state().removingId) {
    list_.queueRemoval(std::move(deviceId));
    return;
  }
  // The waiter is not needed: the outcomes land in the state.
  (void)runOwnWork(removeInTurn(std::move(deviceId)), "remove device");
}

engine::Task<std::optional<AuthTokenResponse>> DeviceLimitNotifier::removeOne(std::string deviceId) {
  engine::Task<void> removing = list_.remove(deviceId);
  co_await std::move(removing);
  try {
    engine::Task<DeviceSpace> checking = checkDeviceSpace(api_);
    const DeviceSpace space = co_await std::move(checking);
    if (space.hasSpace) {
      engine::Task<std::optional<AuthTokenResponse>> refreshing = auth_->refreshSession();
      std::optional<AuthTokenResponse> session = co_await std::move(refreshing);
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
  engine::Task<void> reloading = list_.load();
  co_await std::move(reloading);
  co_return std::nullopt;
}

engine::Task<void> DeviceLimitNotifier::removeInTurn(std::string deviceId) {
  std::optional<std::string> next = std::move(deviceId);
  while (next) {
    engine::Task<std::optional<AuthTokenResponse>> removing = removeOne(*next);
    engine::JobOutcome<std::optional<AuthTokenResponse>> removed =
        co_await engine::settle(std::move(removing));
    DeviceLimitState after = state();
    if (removed.failed()) {
      ++after.failed;
      after.failure = removed.error();
    } else if (std::optional<AuthTokenResponse> session = removed.take()) {
      // This device may go on: its row stays busy while the screen finishes the sign-in.
      after.fullAccess = std::move(session);
      ++after.granted;
      setState(std::move(after));
      co_return;
    } else {
      ++after.removed;
    }
    setState(std::move(after));
    list_.clearRemoving();
    next = list_.takeQueuedRemoval();
  }
}

}  // namespace velmora::devices
