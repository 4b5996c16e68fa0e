/*
 * Holds the device list and the mute changes on their way. Loads and mutes keep out of each
 * other's way: a load does not start while any mute is pending, and a mute does not start during a
 * load. A mute is written into the list before the service answers, then confirmed or turned back.
 * After each wait the state is copied afresh, so changes made meanwhile survive.
 */
#include "clientcore/features/settings/state/device_notifications_notifier.h"

#include <algorithm>
#include <utility>

#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/features/settings/api/settings_requests.h"
#include "engine/async/settle.h"
#include "engine/http/http_error.h"
#include "engine/http/http_failure.h"

namespace velmora::settings {

namespace {}  // namespace

DeviceNotificationsNotifier::DeviceNotificationsNotifier(engine::Ref ref)
    : Notifier(std::move(ref), DeviceNotificationsState{}), api_(this->ref().read(apiClientProvider)) {}

engine::Task<void> DeviceNotificationsNotifier::load() {
  // A list fetched during a mute could still carry the old value and overwrite the one already
  // shown.
  if (state().loading || !state().pending.empty()) co_return;
  DeviceNotificationsState loading = state();
  loading.loading = true;
  // With a list on show, an earlier failure stays beside it until this load answers.
  if (!loading.devices) loading.error = nullptr;
  setState(std::move(loading));
  engine::Task<nlohmann::json> asking = api_->listDevices();
  engine::JobOutcome<nlohmann::json> answer = co_await engine::settle(std::move(asking));
  std::optional<std::vector<NotifiedDevice>> listed;
  std::exception_ptr failure = answer.error();
  if (!failure) {
    try {
      listed = listedDevices(answer.value());
    } catch (...) {
      // An answer that cannot be read as a device list is handled like a failed call, and the
      // previous devices stay.
      failure = std::current_exception();
    }
  }
  DeviceNotificationsState next = state();
  next.loading = false;
  if (listed) {
    next.devices = std::move(listed);
    next.error = nullptr;
  } else {
    // A 401 clears the error, but loading still ends and the earlier list is kept.
    next.error = engine::http::hasHttpStatus(failure, 401) ? nullptr : failure;
  }
  setState(std::move(next));
}

void DeviceNotificationsNotifier::markMuted(const std::string& deviceId, bool muted) {
  DeviceNotificationsState next = state();
  if (!next.devices) return;
  for (NotifiedDevice& device : *next.devices) {
    if (device.deviceId == deviceId) device.muted = muted;
  }
  setState(std::move(next));
}

engine::Task<bool> DeviceNotificationsNotifier::setMuted(std::string deviceId, bool muted) {
  // This is a reference into the state, so it is used only before sendMute starts changing that
  // state.
  const DeviceNotificationsState& now = state();
  if (!now.devices || now.loading || now.pending.contains(deviceId)) co_return false;
  const bool listed = std::any_of(now.devices->begin(), now.devices->end(),
                                  [&](const NotifiedDevice& device) { return device.deviceId == deviceId; });
  if (!listed) co_return false;
  engine::Task<void> sending = runOwnWork(sendMute(std::move(deviceId), muted), "device mute");
  co_await std::move(sending);
  co_return true;
}

engine::Task<void> DeviceNotificationsNotifier::sendMute(std::string deviceId, bool muted) {
  DeviceNotificationsState pending = state();
  // The id is marked pending before the call goes out, so a second change of this device is
  // refused while other devices can still be changed.
  pending.pending.insert(deviceId);
  setState(std::move(pending));
  markMuted(deviceId, muted);
  engine::Task<void> sending = setDeviceNotificationsMuted(api_, deviceId, muted);
  const engine::JobOutcome<void> sent = co_await engine::settle(std::move(sending));
  if (sent.failed()) markMuted(deviceId, !muted);
  // Other devices' mutes may have started or ended during the wait, so only this id is taken out
  // of the current set.
  DeviceNotificationsState done = state();
  done.pending.erase(deviceId);
  setState(std::move(done));
  // Thrown last on purpose: had it left earlier, the id would stay pending, and both load and
  // further changes of this device would be refused.
  if (sent.failed()) std::rethrow_exception(sent.error());
}

}  // namespace velmora::settings
