#pragma once

// The softphone (VoIPService, voipServiceProvider) joined to the rest of the process:
//
// - the live events of calls reach its entry points, each with the record the stream read: offers (only
//   once the delivery gate approved the ring), offer hints, ICE candidates, ringing, connected, answered and
//   declined (with this device's id, so that its own echo is told apart), the hang-up step of an end, the
//   recording events and the preferred number. The service itself acts only on the call or ring an event
//   names; the live budget of a call is followed by the WebRTC layer, which listens to the budget events of
//   the call it holds;
// - the ring's desktop notification, its sound and the chime of a waiting ring go through the run's
//   notification services, the gate's second look at a waiting ring through their ring approval, the
//   caller's name through the contacts cache, and the call's marker page ("/call") and the page a finished
//   call hands over to through the app's router;
// - the Accept and Reject buttons of a call notification answer or decline the ring they name, a click that
//   opens the credits over a call marks it (topUpOverCallProvider), and the quick actions' talk to the AI
//   places the call.
//
// The softphone is built on first read; where this desktop has no WebRTC stack it cannot be, and every piece
// here then logs that once and does nothing.

#include <memory>
#include <vector>

#include "clientcore/app/chrome/standalone_quick_action.h"
#include "clientcore/core/calls/voip_service.h"
#include "clientcore/core/notifications/fcm_notification_handler.h"
#include "clientcore/core/notifications/notification_services.h"
#include "engine/async/alive_token.h"
#include "engine/async/subscription.h"
#include "engine/state/provider_container.h"

namespace velmora {

// The container's softphone; nothing when it cannot be built (logged once per container).
std::shared_ptr<VoIPService> softphoneOf(engine::ProviderContainer& container);

// The call events and the preferred-number change to the softphone, for as long as the subscriptions are
// kept. The events are read with the softphone of the moment they arrive. Work that waits (this device's
// id) belongs to `owner`.
[[nodiscard]] std::vector<engine::Subscription> routeCallEventsToSoftphone(
    engine::ProviderContainer& container, engine::AliveToken& owner);

// The softphone's hooks into the notification services and the contacts cache. The services outlive it.
void connectSoftphone(VoIPService& voip, engine::ProviderContainer& container,
                      NotificationServices& notifications);

// The call buttons of the notifications and the call check, on the container's softphone.
NotificationCallSlots softphoneCallSlots(engine::ProviderContainer& container);

// The quick actions' call to the AI on the container's softphone (the meeting recorder keeps its page).
widgets::StandaloneQuickActionStarters softphoneQuickActions(engine::ProviderContainer& container);

}  // namespace velmora
