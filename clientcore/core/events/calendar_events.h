#pragma once

// The live events of calendar events: one was created, updated or deleted, or several were deleted at once.
// A change marks the conversation of the call it came from ("call_sid"); a created event may become a
// desktop notification. The calendar that will take in the records themselves does not exist yet, so the
// records of created and updated events keep the event's data as sent.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "clientcore/core/events/live_event_domain.h"
#include "clientcore/core/events/live_event_reading.h"
#include "engine/json/json_reader.h"

namespace velmora::live {

// "event_created": the title is shown in its notification (a fallback text when it has none).
struct CalendarEventCreated {
  std::optional<std::string> callSid;
  std::string id;  // empty when missing
  std::optional<std::string> title;
  nlohmann::json body;

  static CalendarEventCreated fromJson(const nlohmann::json& payload) {
    const engine::JsonReader in(payload);
    return {optionalIdentifier(in, {"call_sid"}), identifierOr(in, {"id"}, ""),
            in.optional<std::string>("title"), payload};
  }
  bool operator==(const CalendarEventCreated&) const = default;
};

// "event_updated".
struct CalendarEventUpdated {
  std::optional<std::string> callSid;
  nlohmann::json body;
  static CalendarEventUpdated fromJson(const nlohmann::json& payload) {
    return {optionalIdentifier(engine::JsonReader(payload), {"call_sid"}), payload};
  }
  bool operator==(const CalendarEventUpdated&) const = default;
};

// "event_deleted": "item_id" names the event.
struct CalendarEventDeleted {
  std::string itemId;
  static CalendarEventDeleted fromJson(const nlohmann::json& payload) {
    return {requiredIdentifier(engine::JsonReader(payload), "item_id")};
  }
  bool operator==(const CalendarEventDeleted&) const = default;
};

// "events_deleted_batch": the identifiers among "deleted_event_ids" (other entries are skipped); at least
// one, or the event is malformed.
struct CalendarEventsDeleted {
  std::vector<std::string> eventIds;

  static CalendarEventsDeleted fromJson(const nlohmann::json& payload) {
    const engine::JsonReader list = engine::JsonReader(payload).member("deleted_event_ids");
    if (!list.isArray()) list.fail("expected an array");
    CalendarEventsDeleted deleted;
    for (const nlohmann::json& entry : list.raw()) {
      if (entry.is_string() && isEventIdentifier(entry.get_ref<const std::string&>()))
        deleted.eventIds.push_back(entry.get<std::string>());
    }
    if (deleted.eventIds.empty()) list.fail("expected at least one event id");
    return deleted;
  }
  bool operator==(const CalendarEventsDeleted&) const = default;
};

using CalendarEvent =
    std::variant<CalendarEventCreated, CalendarEventUpdated, CalendarEventDeleted, CalendarEventsDeleted>;

inline const LiveEventDomain<CalendarEvent> calendarEvents{
    "calendarEvents",
    {
        liveEvent<CalendarEventCreated>("event_created"),
        liveEvent<CalendarEventUpdated>("event_updated"),
        liveEvent<CalendarEventDeleted>("event_deleted"),
        liveEvent<CalendarEventsDeleted>("events_deleted_batch"),
    }};

}  // namespace velmora::live
