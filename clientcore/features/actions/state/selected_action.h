#pragma once

// selectedActionProvider: the item the actions screen's detail pane shows in a wide window, none at first.
// The screen, the pane's callbacks, item taps and deletes write it; it keeps its item while the screen is
// closed, and goes with the signed-in account (the selectedAction slot).

#include <optional>

#include "clientcore/core/models/actions/action_response.h"
#include "engine/state/state_provider.h"

namespace velmora::actions {

inline const engine::StateProvider<std::optional<ActionResponse>> selectedActionProvider{
    "selectedActionProvider", std::nullopt};

}  // namespace velmora::actions
