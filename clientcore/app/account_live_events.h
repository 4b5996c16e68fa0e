#pragma once

// AccountLiveEvents: this device's side of the account's live events (live::accountEvents). A removed
// device signs this device out and opens the sign-in screen when the event names this device; revoked
// tokens force the logout of this device when they name it. Events about another device, or about none,
// leave the session as it is.
//
// LiveEventDispatch makes one when the signed-in services start; the container outlives it. Its sign-outs
// belong to it and end with it.

#include <optional>
#include <string>

#include "clientcore/core/events/account_events.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora {

class AccountLiveEvents {
 public:
  explicit AccountLiveEvents(engine::ProviderContainer& container);
  AccountLiveEvents(const AccountLiveEvents&) = delete;
  AccountLiveEvents& operator=(const AccountLiveEvents&) = delete;

 private:
  void onDeviceRemoved(const live::DeviceRemoved& event);
  engine::Task<void> signOutIfThisDevice(std::optional<std::string> removedDeviceId);
  void onTokenRevoked(const live::TokenRevoked& event);
  engine::Task<void> forceLogoutIfThisDevice(std::string deviceId, std::string reason);

  engine::ProviderContainer& container_;
  engine::Subscription removals_;
  engine::Subscription revocations_;
  engine::AliveToken alive_;  // last: the sign-outs under way end first
};

}  // namespace velmora
