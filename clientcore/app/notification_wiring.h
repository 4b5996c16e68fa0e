#pragma once

// The run's notification services joined to the rest of the process: the event stream asks the delivery
// gate before an incoming call may ring, and the signed-in start sets up the handler of what the user does
// with a notification (its call buttons reach the softphone: softphone_wiring.h); the live events that may
// become desktop notifications, and the gate's session refresh, are joined by LiveEventDispatch. The start-up
// makes one NotificationServices for the run and calls these once; each piece is a function of its own so
// that the wiring is tested as the program runs it.

#include <functional>

#include "clientcore/core/events/sse_service.h"
#include "clientcore/core/notifications/fcm_notification_handler.h"
#include "clientcore/core/notifications/notification_services.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/router/router.h"

namespace velmora {

// The stream's ring approval through the gate of `notifications`. The approval keeps what it needs (the
// gate) alive by itself, so an approval under way never reaches into a stream or services that are gone.
void connectRingApproval(SSEService& events, NotificationServices& notifications);

// Goes to every location a click on a notification opens, for as long as the subscription is kept. The
// router must outlive it.
[[nodiscard]] engine::Subscription routeNotificationLocations(NotificationServices& notifications,
                                                              engine::Router& router);

// Sets the handler up with `slots` and logs how it went; never throws.
engine::Task<void> setUpNotificationHandler(FCMNotificationHandler& handler, NotificationCallSlots slots);

}  // namespace velmora
