#pragma once

// LiveEventDispatch: the live events joined to the owners of the state they change, once per run, when the
// signed-in services start. setupCallbacks() calls each owner's subscription: the account's session on
// this device (AccountLiveEvents), the change markers of jobs and conversations, the registered numbers,
// the contacts cache, the softphone (the call events and the preferred number, softphone_wiring.h) and the
// notification presentation; and it gives the stream and the notification
// delivery gate the one session refresh they use after a refused request. The subscriptions stay for the
// whole process (a sign-out and a new sign-in only reset and reconnect the stream); each owner reads the
// container's providers at the moment its event arrives, so it always acts on the current user's state.
//
// The domains whose consumers do not exist yet (transcripts, conversations, messages, ...) are
// published with nobody listening; README.md in this folder lists them and what their consumers must
// respect.
//
// The start-up owns the one instance; the container and the notification services outlive it. Its
// asynchronous work (the refresh, the sign-outs) belongs to it and ends with it.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "clientcore/app/account_live_events.h"
#include "clientcore/core/events/sse_service.h"
#include "clientcore/core/notifications/notification_services.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora {

class LiveEventDispatch {
 public:
  // Without notification services no live event becomes a desktop notification.
  LiveEventDispatch(engine::ProviderContainer& container, NotificationServices* notifications);
  LiveEventDispatch(const LiveEventDispatch&) = delete;
  LiveEventDispatch& operator=(const LiveEventDispatch&) = delete;
  // Ends the subscriptions and takes the refresh back from the stream, so that nothing reaches a handler
  // that is gone.
  ~LiveEventDispatch();

  // Subscribes every owner (once; a second call changes nothing).
  void setupCallbacks();

  // Called with each "subscription_updated" payload after the billing state was invalidated (the shell's
  // announcement of overlapping plans); set before setupCallbacks.
  void setSubscriptionUpdateHandler(std::function<void(const nlohmann::json& payload)> handler) {
    subscriptionUpdated_ = std::move(handler);
  }

  // True when the session was refreshed; a failure is logged and counts as false.
  engine::Task<bool> refreshSession();

 private:
  engine::Task<std::optional<bool>> refreshForStream();

  engine::ProviderContainer& container_;
  NotificationServices* notifications_;
  std::shared_ptr<SSEService> events_;  // set by setupCallbacks
  std::unique_ptr<AccountLiveEvents> account_;
  std::vector<engine::Subscription> subscriptions_;
  std::function<void(const nlohmann::json&)> subscriptionUpdated_;
  engine::AliveToken alive_;  // last: the refresh still running ends first
};

}  // namespace velmora
