/*
 * Keeps one device list state and tells the owner through the callback after changing it. Loads
 * replace the list as a whole, and removals go one at a time: the owner calls remove, usually
 * reloads, then clearRemoving, and asks takeQueuedRemoval for the next one. A removal does not
 * itself take the device out of the list; only a later load does.
 */
#include "clientcore/core/providers/device_list_controller.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/logging/dev_logger.h"
#include "engine/async/errors.h"
#include "engine/async/settle.h"

namespace velmora {
namespace {

// The list as the service has it; an answer that is no device list fails like the request.
engine::Task<DeviceList> fetchList(ApiClient& api) {
  const nlohmann::json answer = co_await api.listDevices();
  co_return DeviceList::fromJson(answer);
}

}  // namespace

DeviceListController::DeviceListController(ApiClient& api, DeviceListLog log, std::function<void()> onChange)
    : api_(api), log_(std::move(log)), onChange_(std::move(onChange)) {}

void DeviceListController::changed() {
  if (onChange_) onChange_();
}

void DeviceListController::logFailure(std::string_view message, const std::exception_ptr& error) const {
  devLog(message, log_.name, {.level = log_.level, .error = engine::describeException(error)});
}

engine::Task<void> DeviceListController::load() {
  const engine::LatestWins::Ticket ticket = loads_.begin();
  state_.loading = true;
  state_.loadError = nullptr;
  changed();
  engine::JobOutcome<DeviceList> outcome = co_await engine::settle(fetchList(api_));
  // An overtaken load leaves even the loading flag alone, because the newer load is still running
  // and will clear it.
  if (!ticket.current()) co_return;
  if (outcome.failed()) {
    state_.loadError = outcome.error();
    // Only the error is set here, so a list loaded earlier stays on show beside it.
    logFailure("Failed to load devices", outcome.error());
  } else {
    DeviceList list = outcome.take();
    state_.devices = std::move(list.devices);
    state_.deviceLimit = list.deviceLimit;
    state_.activeCount = list.activeCount;
  }
  state_.loading = false;
  changed();
}

engine::Task<void> DeviceListController::remove(std::string deviceId) {
  state_.removingId = deviceId;
  changed();
  // Settling first lets the failure be logged before it is thrown on to the owner.
  const engine::JobOutcome<nlohmann::json> removed = co_await engine::settle(api_.removeDevice(deviceId));
  if (removed.failed()) {
    logFailure("Failed to remove device", removed.error());
    std::rethrow_exception(removed.error());
  }
}

bool DeviceListState::removalBusy(const std::string& deviceId) const {
  return removingId == deviceId || std::find(queuedIds.begin(), queuedIds.end(), deviceId) != queuedIds.end();
}

void DeviceListController::queueRemoval(std::string deviceId) {
  // A second confirmation for a running or waiting device is dropped, so an id is queued at most
  // once.
  if (state_.removalBusy(deviceId)) return;
  state_.queuedIds.push_back(std::move(deviceId));
  changed();
}

std::optional<std::string> DeviceListController::takeQueuedRemoval() {
  std::optional<std::string> next;
  bool dropped = false;
  // With a, b, c queued and only b and c listed, a is dropped, b is returned and c keeps waiting.
  // Before any list has loaded, no id counts as listed and the queue empties.
  while (!next && !state_.queuedIds.empty()) {
    std::string id = std::move(state_.queuedIds.front());
    state_.queuedIds.erase(state_.queuedIds.begin());
    const bool listed = state_.devices && std::any_of(state_.devices->begin(), state_.devices->end(),
                                                      [&](const DeviceInfo& d) { return d.deviceId == id; });
    if (listed) {
      next = std::move(id);
    } else {
      dropped = true;
    }
  }
  // Taking an id alone reports no change; the remove call that follows reports it along with the
  // new mark.
  if (dropped) changed();
  return next;
}

void DeviceListController::clearRemoving() {
  if (!state_.removingId) return;
  state_.removingId.reset();
  changed();
}

}  // namespace velmora
