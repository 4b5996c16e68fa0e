/*
 * Turns live job, action and calendar events into changes of marker providers, which tell their
 * readers that something has to be reloaded. Job status changes set the job marker, and created,
 * updated or synced items set the conversation marker to the call they belong to. Deletions are
 * only logged here.
 */
#include "clientcore/core/providers/change_marker_live_events.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/events/job_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/providers/change_marker_providers.h"

namespace velmora {
namespace {

constexpr std::string_view kLog = "LiveEvents";

// After a live action or calendar-item change: the conversation of that call reloads its items.
void markConversation(engine::ProviderContainer& container, const char* message,
                      const std::optional<std::string>& callSid) {
  // Logged before the call id is tested, so events that belong to no call still leave a trace.
  devInfo(message, kLog);
  // An absent or empty id names no conversation, so the marker keeps its previous value.
  if (callSid && !callSid->empty())
    container.read(conversationActionsChangedProvider.notifier()).set(*callSid);
}

}  // namespace

// The caller owns the returned subscriptions. The handlers keep a plain pointer to the container,
// so it must outlive them.
std::vector<engine::Subscription> markChangesOfLiveEvents(engine::ProviderContainer& container) {
  engine::ProviderContainer* c = &container;
  std::vector<engine::Subscription> subscriptions;
  subscriptions.push_back(
      live::jobEvents.on<live::JobStatusChanged>(container, [c](const live::JobStatusChanged& e) {
        devInfo("SSE: Job status changed", kLog);
        // Unlike the conversation marker, this one is set even without an id, to the empty string.
        c->read(jobStatusChangedIdProvider.notifier()).set(e.jobId.value_or(""));
      }));
  // Event kinds that match no branch are ignored without a log line.
  subscriptions.push_back(live::actionEvents.listen(container, [c](const live::ActionEvent& event) {
    if (const auto* created = std::get_if<live::ActionCreated>(&event)) {
      markConversation(*c, "SSE: Action item created", created->callSid);
    } else if (const auto* updated = std::get_if<live::ActionUpdated>(&event)) {
      markConversation(*c, "SSE: Action item updated", updated->callSid);
    } else if (const auto* synced = std::get_if<live::ItemsSynced>(&event)) {
      markConversation(*c, "SSE: Items sync", synced->callSid);
    } else if (const auto* deleted = std::get_if<live::ActionDeleted>(&event)) {
      devInfo("SSE: Action item deleted", kLog, {{"itemId", deleted->itemId}});
    }
  }));
  subscriptions.push_back(live::calendarEvents.listen(container, [c](const live::CalendarEvent& event) {
    if (const auto* created = std::get_if<live::CalendarEventCreated>(&event)) {
      markConversation(*c, "SSE: Calendar event created", created->callSid);
    } else if (const auto* updated = std::get_if<live::CalendarEventUpdated>(&event)) {
      markConversation(*c, "SSE: Calendar event updated", updated->callSid);
    } else if (const auto* deleted = std::get_if<live::CalendarEventDeleted>(&event)) {
      // The item id is all that is logged, and no conversation is marked for it.
      devInfo("SSE: Calendar event deleted", kLog, {{"eventId", deleted->itemId}});
    } else if (const auto* batch = std::get_if<live::CalendarEventsDeleted>(&event)) {
      // A batch is logged by its size, not id by id.
      devInfo("SSE: Calendar events deleted (batch)", kLog, {{"count", batch->eventIds.size()}});
    }
  }));
  return subscriptions;
}

}  // namespace velmora
