#pragma once

// How a plan change that leaves fewer number slots than the user rents numbers asks which rented numbers
// stay: the billing feature reads the candidates from the registered numbers and its plan change sheet asks,
// the numbers feature shows the choice (its number keep sheet). The start-up wiring gives the feature's
// chooser; without one nothing is asked, as if the choice had been closed.
//
//   const widgets::NumberKeepChooser& choose = container.read(widgets::numberKeepChooserProvider);
//   std::optional<std::vector<std::string>> kept = co_await choose(modal, candidates, 2);

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/billing/number_keep_candidate.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"

namespace velmora::widgets {

// Asks which of `candidates` (none when the registered numbers could not be loaded) stay, `keep` of them (all
// that can be kept when not given). The ids chosen, in the candidates' order, or nothing when the choice was
// closed without choosing.
using NumberKeepChooser = std::function<engine::Task<std::optional<std::vector<std::string>>>(
    const ModalContext& modal, std::vector<NumberKeepCandidate> candidates,
    std::optional<std::int64_t> keep)>;

inline const engine::Provider<NumberKeepChooser> numberKeepChooserProvider{
    "numberKeepChooserProvider", [](engine::Ref&) { return NumberKeepChooser{}; }};

}  // namespace velmora::widgets
