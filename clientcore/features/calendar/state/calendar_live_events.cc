/*
 * Turns live messages about action items and calendar events into changes on the calendar
 * notifier. followCalendarLiveEvents registers one handler per message kind. Messages that carry
 * records go through fileRecord, either directly or entry by entry through fileList, while
 * deletions hand their ids straight to the notifier. The returned subscriptions belong to the
 * caller.
 */
#include "clientcore/features/calendar/state/calendar_live_events.h"

#include <string>

#include "clientcore/core/events/action_events.h"
#include "clientcore/core/events/calendar_events.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/features/calendar/state/calendar_notifier.h"
#include "engine/async/errors.h"

namespace velmora::calendar {
namespace {

// Parsing and filing share one try block, so a std::exception from either ends here and the loop
// in fileList goes on with the next entry.
void fileRecord(engine::ProviderContainer& container, const nlohmann::json& body, const char* what,
                std::string_view type = {}) {
  try {
    const CalendarSource record = CalendarSource::fromJson(body, type);
    container.read(calendarProvider.notifier()).applyServerItem(record);
  } catch (const std::exception& error) {
    devWarn(std::string("Calendar: unreadable ") + what + " skipped: " + error.what(),
            CalendarNotifier::kLogName);
  }
}

void fileList(engine::ProviderContainer& container, const nlohmann::json& body, const char* key,
              const char* what, std::string_view type) {
  const auto found = body.find(key);
  // A missing key or a value that is not an array counts as an empty list, so a sync that carries
  // only "events" still files those.
  if (found == body.end() || !found->is_array()) return;
  for (const nlohmann::json& entry : *found) fileRecord(container, entry, what, type);
}

}  // namespace

std::vector<engine::Subscription> followCalendarLiveEvents(engine::ProviderContainer& container) {
  // The handlers capture this pointer by value, so the container has to outlive the subscriptions.
  engine::ProviderContainer* c = &container;
  std::vector<engine::Subscription> subscriptions;
  subscriptions.push_back(live::actionEvents.on<live::ActionCreated>(
      container, [c](const live::ActionCreated& event) { fileRecord(*c, event.body, "action", "action"); }));
  subscriptions.push_back(live::actionEvents.on<live::ActionUpdated>(
      container, [c](const live::ActionUpdated& event) { fileRecord(*c, event.body, "action", "action"); }));
  subscriptions.push_back(
      live::actionEvents.on<live::ActionDeleted>(container, [c](const live::ActionDeleted& event) {
        // The notifier is looked up for each event instead of being held, so no handler keeps a
        // reference to one the container has since replaced.
        c->read(calendarProvider.notifier()).removeItem(event.itemId);
      }));
  subscriptions.push_back(
      live::actionEvents.on<live::ItemsSynced>(container, [c](const live::ItemsSynced& event) {
        if (!event.body.is_object()) return;
        fileList(*c, event.body, "actions", "items_sync action", "action");
        fileList(*c, event.body, "events", "items_sync event", "event");
      }));
  subscriptions.push_back(live::calendarEvents.on<live::CalendarEventCreated>(
      container,
      [c](const live::CalendarEventCreated& event) { fileRecord(*c, event.body, "event", "event"); }));
  subscriptions.push_back(live::calendarEvents.on<live::CalendarEventUpdated>(
      container,
      [c](const live::CalendarEventUpdated& event) { fileRecord(*c, event.body, "event", "event"); }));
  subscriptions.push_back(live::calendarEvents.on<live::CalendarEventDeleted>(
      container, [c](const live::CalendarEventDeleted& event) {
        // The single id is wrapped in a list to take the same path as a batch, including its check
        // for series.
        c->read(calendarProvider.notifier()).applyServerRemoval({event.itemId});
      }));
  subscriptions.push_back(live::calendarEvents.on<live::CalendarEventsDeleted>(
      container, [c](const live::CalendarEventsDeleted& event) {
        c->read(calendarProvider.notifier()).applyServerRemoval(event.eventIds);
      }));
  return subscriptions;
}

}  // namespace velmora::calendar
