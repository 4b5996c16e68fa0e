#pragma once

// The calendar's record of an event or action item as the rest of the app holds it: the shared ActionResponse
// of the actions lists and the conversation detail, and the ToolItem of a transcript's tool row. Each pair
// reads the service's own form of the record, so nothing either side reads is lost on the way. A record that
// does not read as the other kind throws (engine::JsonDecodeError, FormatError).
//
//   const CalendarSource source = calendarSourceOf(toolItem);
//   const ActionResponse shared = actionResponseOf(source);

#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/views/state/tool_item.h"
#include "clientcore/features/calendar/records/calendar_records.h"

namespace velmora::calendar {

CalendarSource calendarSourceOf(const ActionResponse& item);
ActionResponse actionResponseOf(const CalendarSource& source);

// An "event" tool item's record (a record without "type" is an event).
CalendarSource calendarSourceOf(const ToolItem& item);
ToolItem toolItemOf(const CalendarSource& source);

}  // namespace velmora::calendar
