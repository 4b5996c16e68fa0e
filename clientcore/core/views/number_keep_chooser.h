#pragma once

// How a plan change that leaves fewer number slots than the user rents numbers asks which rented numbers
// stay: the billing feature's plan change sheet loads the registered numbers and asks, the numbers feature
// shows the choice (its number keep sheet). The start-up wiring gives the feature's chooser; without one
// nothing is asked, as if the choice had been closed.
//
//   const widgets::NumberKeepChooser& choose = container.read(widgets::numberKeepChooserProvider);
//   std::optional<std::vector<std::string>> kept = co_await choose(modal, registeredNumbers, 2);

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora::widgets {

// Asks which numbers of `registeredNumbers` (the service's registered-numbers answer, null when it could not
// be loaded) stay, `keep` of them (all that can be kept when not given). The ids chosen, in the answer's
// order, or nothing when the choice was closed without choosing.
using NumberKeepChooser = std::function<engine::Task<std::optional<std::vector<std::string>>>(
    const ModalContext& modal, const nlohmann::json& registeredNumbers, std::optional<std::int64_t> keep)>;

inline const engine::Provider<NumberKeepChooser> numberKeepChooserProvider{
    "numberKeepChooserProvider", [](engine::Ref&) { return NumberKeepChooser{}; }};

}  // namespace velmora::widgets
