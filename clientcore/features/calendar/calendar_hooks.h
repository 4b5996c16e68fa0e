#pragma once

// What the calendar hands to the rest of the app at start-up, beside the event sheet of the quick actions
// (calendar_event_sheet.h): the event sheet of the transcript's tool items, the event sheet and form for the
// screens that show events of other features (the conversation detail, the actions screen's detail pane),
// and how its months follow a change made there. The container is asked for when a hook runs.

#include <functional>
#include <optional>

#include "clientcore/core/views/action_item_views.h"
#include "clientcore/core/views/state/tool_item.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/provider_container.h"

namespace velmora::calendar {

// `views` with the calendar's members: eventSheet and eventForm (the record read as the calendar's event;
// an unreadable one is logged and not shown), refreshCalendar and removeFromCalendar.
widgets::ActionItemViews withEventViews(widgets::ActionItemViews views, widgets::ContainerOf container);

// The sheet as the transcript's tool rows open it (widgets::ToolItemSheets::eventSheet): the loaded event
// in, the saved event (or the series' master) out, nothing when it closed another way. An event that cannot
// be read opens nothing and is logged.
std::function<engine::Task<std::optional<ToolItem>>(const widgets::ModalContext&, ToolItem)>
toolItemEventSheet(engine::ProviderContainer& container);

}  // namespace velmora::calendar
