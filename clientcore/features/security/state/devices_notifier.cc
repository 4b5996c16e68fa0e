#include "clientcore/features/security/state/devices_notifier.h"

#include <optional>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "engine/async/settle.h"

namespace velmora::security {

DevicesNotifier::DevicesNotifier(engine::Ref ref)
    : Notifier(std::move(ref), DevicesState{}),
      api_(this->ref().read(apiClientProvider)),
      list_(*api_, DeviceListLog{.name = std::string(kLogName), .level = LogLevel::warn},
            [this] { publish(); }) {}

void DevicesNotifier::publish() {
  DevicesState next = state();
  next.list = list_.state();
  setState(std::move(next));
}

engine::Task<void> DevicesNotifier::load() { return runOwnWork(list_.load(), "devices"); }

void DevicesNotifier::remove(std::string deviceId) {
  if (list_.state().removalBusy(deviceId)) return;
  // Another removal runs: this one waits for it, its row busy meanwhile, and follows it.
  if (list_.state().removingId) {
    list_.queueRemoval(std::move(deviceId));
    return;
  }
  // The waiter is not needed: the outcomes land in the state.
  (void)runOwnWork(removeInTurn(std::move(deviceId)), "remove device");
}

engine::Task<void> DevicesNotifier::removeInTurn(std::string deviceId) {
  std::optional<std::string> next = std::move(deviceId);
  while (next) {
    engine::Task<void> removing = list_.remove(*next);
    const engine::JobOutcome<void> removed = co_await engine::settle(std::move(removing));
    if (removed.failed()) {
      list_.clearRemoving();
      DevicesState failedState = state();
      ++failedState.failed;
      failedState.failure = removed.error();
      setState(std::move(failedState));
    } else {
      // The row stays busy until the new list has replaced it; the count (and the page's notice) after it.
      engine::Task<void> reloading = list_.load();
      co_await std::move(reloading);
      list_.clearRemoving();
      DevicesState removedState = state();
      ++removedState.removed;
      setState(std::move(removedState));
    }
    next = list_.takeQueuedRemoval();
  }
}

}  // namespace velmora::security
