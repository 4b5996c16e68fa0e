#pragma once

// The AI numbers by capability: the service's AI assistant numbers (type "SPEAK_WITH_AI") and meeting
// recorder numbers ("RECORDING"), each with the one default entry and the other countries' entries. Types
// are compared exactly; entries of any other type are not shown.

#include <optional>
#include <vector>

#include "clientcore/core/models/numbers/ai_numbers.h"

namespace velmora::numbers {

struct AINumbersGroup {
  // The first entry flagged default; nothing when none is flagged (the first entry does not stand in).
  std::optional<AINumberEntry> defaultEntry;
  // The entries not flagged default, in list order.
  std::vector<AINumberEntry> others;
};

struct AINumbersSplit {
  AINumbersGroup assistant;
  AINumbersGroup recorder;

  std::size_t otherCount() const { return assistant.others.size() + recorder.others.size(); }
};

AINumbersSplit splitAINumbers(const AINumbersData& data);

}  // namespace velmora::numbers
