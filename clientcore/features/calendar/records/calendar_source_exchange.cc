/*
 * Converts in both directions by way of JSON: one side writes out its record and the other parses
 * it, with "event" standing in as the type of a source whose own type is empty.
 */
#include "clientcore/features/calendar/records/calendar_source_exchange.h"

#include "engine/json/json_reader.h"

namespace velmora::calendar {

CalendarSource calendarSourceOf(const ActionResponse& item) {
  return CalendarSource::fromJson(item.toJson(), "event");
}

ActionResponse actionResponseOf(const CalendarSource& source) {
  return ActionResponse::fromJson(engine::JsonReader(source.toJson()));
}

CalendarSource calendarSourceOf(const ToolItem& item) {
  return CalendarSource::fromJson(item.record, "event");
}

ToolItem toolItemOf(const CalendarSource& source) {
  return eventOrActionItem(source.type.empty() ? "event" : source.type, source.id, source.toJson());
}

}  // namespace velmora::calendar
