#pragma once

// LiveEventDispatch: the shell's handlers of the live events. setupCallbacks() puts them into the event
// stream's slots once per run, when the signed-in services start; they stay for the whole process (a sign-out
// and a new sign-in only reset and reconnect the stream). Each handler reads the providers it acts on from
// the container at the moment its event arrives, so it always acts on the current user's state.
//
// What is handled here: the session (device removal, token revocation, the refresh after a refused stream),
// billing changes (the numbers are fetched again), job status (the changed job's marker), the action and
// calendar-item changes (the marker of the conversation they came from), contact changes (through the
// contacts cache's hooks) and the notification presenter (through its hook). The slots of features that do
// not exist yet stay empty; README.md in this folder lists them and what their handlers must respect.
//
// The start-up owns the one instance; the container and everything the hooks reference outlive it. Its
// asynchronous handlers (device removal, token revocation) belong to it and end with it.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/events/sse_service.h"
#include "engine/async/alive_token.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora {

// What other parts of the app give the dispatch. An empty hook leaves its slot empty.
struct LiveEventHooks {
  // The contacts cache: whether its contacts version is older than `version`, and the paging of the
  // server's contacts up to that version (not awaited). Both, or the contact events stay unhandled.
  std::function<bool(std::int64_t version)> contactsVersionBehind;
  std::function<void(std::int64_t version)> refreshServerContacts;
  // The notification presentation: an event that may become a desktop notification and the user the stream
  // was opened for. It reads the current catalog, decides, asks the delivery gate and shows on its own (not
  // awaited).
  std::function<void(const std::string& event, const nlohmann::json& payload,
                     const std::optional<std::string>& streamOwner)>
      presentNotification;
  // Receives the session refresh the stream uses, for the delivery gate's refresh slot.
  std::function<void(std::function<engine::Task<bool>()> refresh)> installGateRefresh;
};

class LiveEventDispatch {
 public:
  LiveEventDispatch(engine::ProviderContainer& container, LiveEventHooks hooks);
  LiveEventDispatch(const LiveEventDispatch&) = delete;
  LiveEventDispatch& operator=(const LiveEventDispatch&) = delete;
  // Empties the slots it filled, so that no event reaches a handler that is gone.
  ~LiveEventDispatch();

  // Fills the event stream's slots (and the gate's refresh slot).
  void setupCallbacks();

  // True when the session was refreshed; a failure is logged and counts as false.
  engine::Task<bool> refreshSession();

 private:
  engine::Task<std::optional<bool>> refreshForStream();
  void onDeviceRemoved(const nlohmann::json& payload);
  engine::Task<void> signOutIfThisDevice(std::optional<std::string> removedDeviceId);
  void onTokenRevoked(const nlohmann::json& payload);
  engine::Task<void> forceLogoutIfThisDevice(std::string deviceId, std::string reason);
  void onSubscriptionUpdated(const nlohmann::json& payload);
  void onJobStatus(const nlohmann::json& payload);
  void onContactChanged(const nlohmann::json& payload);
  void onNotificationEvent(const std::string& event, const nlohmann::json& payload,
                           const std::optional<std::string>& streamOwner);
  // After every live action or calendar-item change: the conversation of that call reloads its items.
  void onItemMutated(const std::optional<std::string>& callSid);
  void onItemChanged(const char* message, const nlohmann::json& payload);

  engine::ProviderContainer& container_;
  LiveEventHooks hooks_;
  std::shared_ptr<SSEService> events_;  // set by setupCallbacks
  engine::AliveToken alive_;            // last: the handlers still running end first
};

}  // namespace velmora
