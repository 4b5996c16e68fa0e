#pragma once

// selectedActionProvider: the item the actions screen's detail pane shows in a wide window, none at first.
// The screen, the pane's callbacks, item taps and deletes write it; it keeps its item while the screen is
// closed, and goes with the signed-in account (the selectedAction slot).

#include <optional>

#include "clientcore/core/models/action_response.h"
#include "engine/state/state_provider.h"

namespace velmora::actions {

inline const engine::StateProvider<std::optional<ActionResponse>> selectedActionProvider{
    "selectedActionProvider", std::nullopt};

// selectedCalendarItemProvider: the item the calendar's detail pane shows in a wide window, none at first:
// the calendar's own choice, never the actions screen's (which selects its first item by itself, and would
// otherwise open an unrelated item beside the calendar). Reset with the account in the same slot.
inline const engine::StateProvider<std::optional<ActionResponse>> selectedCalendarItemProvider{
    "selectedCalendarItemProvider", std::nullopt};

}  // namespace velmora::actions
