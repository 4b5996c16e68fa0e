#pragma once

// selectedCalendarItemProvider: the item the calendar's detail pane shows in a wide window, none at first:
// the calendar's own choice, never the actions screen's (which selects its first item by itself, and would
// otherwise open an unrelated item beside the calendar). It keeps its item while the calendar is closed, and
// goes with the signed-in account (the selectedAction slot, beside the actions screen's selection).

#include <optional>

#include "clientcore/core/models/actions/action_response.h"
#include "engine/state/state_provider.h"

namespace velmora::calendar {

inline const engine::StateProvider<std::optional<ActionResponse>> selectedCalendarItemProvider{
    "selectedCalendarItemProvider", std::nullopt};

}  // namespace velmora::calendar
