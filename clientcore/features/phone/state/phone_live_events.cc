/*
 * Passes phone events from the live streams on to the recents and messages notifiers. Both
 * notifiers are looked up when an event arrives, not when the subscriptions are made. The handlers
 * keep a pointer to the container, which therefore has to outlive the returned subscriptions.
 */
#include "clientcore/features/phone/state/phone_live_events.h"

#include <exception>

#include "clientcore/core/events/call_events.h"
#include "clientcore/core/events/message_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/wall_clock_provider.h"
#include "clientcore/features/phone/state/messages_notifier.h"
#include "clientcore/features/phone/state/recents_notifier.h"

namespace velmora::phone {

std::vector<engine::Subscription> followPhoneLiveEvents(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  std::vector<engine::Subscription> subscriptions;
  subscriptions.push_back(live::callEvents.on<live::CallEnded>(container, [c](const live::CallEnded& event) {
    // The item is built completely before recents is touched, so a payload that fails to convert
    // leaves the list as it was.
    try {
      CallHistoryItem item = callHistoryItemOfEndedCall(event.body, c->read(wallClockProvider)());
      c->read(recentsProvider.notifier()).prependItem(std::move(item));
    } catch (const std::exception& error) {
      devLog("SSE: Error parsing call_ended", "SSE", {.level = LogLevel::error, .error = error.what()});
    }
  }));
  subscriptions.push_back(
      live::messageEvents.on<live::SmsReceived>(container, [c](const live::SmsReceived& event) {
        c->read(messagesProvider.notifier()).applyLiveMessage(event.body, false);
      }));
  subscriptions.push_back(live::messageEvents.on<live::SmsSent>(container, [c](const live::SmsSent& event) {
    // The flag marks the text as the user's own: it sets the status to sent and supplies
    // "outbound" when the payload has no direction.
    c->read(messagesProvider.notifier()).applyLiveMessage(event.body, true);
  }));
  return subscriptions;
}

}  // namespace velmora::phone
