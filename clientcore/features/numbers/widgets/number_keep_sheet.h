#pragma once

// The number keep sheet: when a plan change leaves fewer number slots than the user rents numbers, the user
// picks exactly as many numbers as the new plan covers. The plan change sheet asks through
// numberKeepChooserProvider (core/views/number_keep_chooser.h) with the registered numbers' answer, whose
// candidates this sheet shows, and sends the chosen ids with the keep request.
//
//   std::vector<NumberKeepCandidate> candidates = NumberKeepCandidate::fromNumbersJson(answer);
//   std::optional<std::vector<std::string>> kept = co_await showNumberKeepSheet(modal, candidates, 2);
//
// Nothing here fails on the service's data: entries that cannot be read are no candidates.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/views/number_keep_chooser.h"
#include "clientcore/core/widgets/modal_context.h"
#include "engine/async/task.h"

namespace velmora::numbers {

struct NumberKeepCandidate {
  // The number's purchase id, else its assignment id.
  std::string id;
  std::string phone;
  std::string label;

  // The numbers of a registered-numbers answer that can still be kept: purchased, not being released, with
  // an id and a number; the first entry of an id wins.
  static std::vector<NumberKeepCandidate> fromNumbersJson(const nlohmann::json& answer);
  bool operator==(const NumberKeepCandidate&) const = default;
};

// How many numbers the sheet asks for: `keep` within 0 and the number of candidates.
std::int64_t numberKeepTarget(std::int64_t keep, std::size_t candidates);

// Shows the sheet; the chosen ids in the candidates' order, or nothing when it was closed without choosing.
engine::Task<std::optional<std::vector<std::string>>> showNumberKeepSheet(
    const widgets::ModalContext& modal, std::vector<NumberKeepCandidate> candidates, std::int64_t keep);

// The sheet as the plan change asks for it (numberKeepChooserProvider): the candidates of the answer, and as
// many to keep as there are candidates when `keep` is not given.
widgets::NumberKeepChooser numberKeepChooser();

}  // namespace velmora::numbers
