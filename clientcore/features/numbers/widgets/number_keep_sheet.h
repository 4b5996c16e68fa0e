#pragma once

// The number keep sheet: when a plan change leaves fewer number slots than the user rents numbers, the user
// picks exactly as many numbers as the new plan covers. The plan change sheet asks through
// numberKeepChooserProvider (core/views/number_keep_chooser.h) with the candidates it read from the
// registered numbers (NumberKeepCandidate, core/models), which this sheet shows, and sends the chosen ids
// with the keep request.
//
//   std::optional<std::vector<std::string>> kept = co_await showNumberKeepSheet(modal, candidates, 2);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/billing/number_keep_candidate.h"
#include "clientcore/core/views/number_keep_chooser.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"

namespace velmora::numbers {

// How many numbers the sheet asks for: `keep` within 0 and the number of candidates.
std::int64_t numberKeepTarget(std::int64_t keep, std::size_t candidates);

// Shows the sheet; the chosen ids in the candidates' order, or nothing when it was closed without choosing.
engine::Task<std::optional<std::vector<std::string>>> showNumberKeepSheet(
    const widgets::ModalContext& modal, std::vector<NumberKeepCandidate> candidates, std::int64_t keep);

// The sheet as the plan change asks for it (numberKeepChooserProvider): the candidates, and as many to keep
// as there are candidates when `keep` is not given.
widgets::NumberKeepChooser numberKeepChooser();

}  // namespace velmora::numbers
