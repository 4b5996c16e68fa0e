#pragma once

// What the calendar hands to the rest of the app at start-up, beside the event sheets of the transcript's
// tool items and the quick actions (calendar_event_sheet.h): the event sheet and form for the screens that
// show events of other features (the conversation detail, the actions screen's detail pane), and how its
// months follow a change made there. The container is asked for when a hook runs.

#include "clientcore/core/views/action_item_views.h"

namespace velmora::calendar {

// `views` with the calendar's members: eventSheet and eventForm (the record read as the calendar's event;
// an unreadable one is logged and not shown), refreshCalendar and removeFromCalendar.
widgets::ActionItemViews withEventViews(widgets::ActionItemViews views, widgets::ContainerOf container);

}  // namespace velmora::calendar
