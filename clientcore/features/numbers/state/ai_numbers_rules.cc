/*
 * Sorts the numbers into an assistant group and a recorder group, with one pass over the list for
 * each type.
 */
#include "clientcore/features/numbers/state/ai_numbers_rules.h"

#include <string_view>

namespace velmora::numbers {

namespace {

AINumbersGroup groupOf(const AINumbersData& data, std::string_view type) {
  AINumbersGroup group;
  for (const AINumberEntry& entry : data.numbers) {
    if (entry.type != type) continue;
    if (!entry.isDefault) {
      group.others.push_back(entry);
    } else if (!group.defaultEntry) {
      // Later defaults of the same type are skipped, so the first one in list order wins.
      group.defaultEntry = entry;
    }
  }
  return group;
}

}  // namespace

AINumbersSplit splitAINumbers(const AINumbersData& data) {
  return {.assistant = groupOf(data, "SPEAK_WITH_AI"), .recorder = groupOf(data, "RECORDING")};
}

}  // namespace velmora::numbers
