/*
 * Reads the AI numbers answer into plain records and picks one of them: AINumbersData::fromJson
 * passes list objects to AINumberEntry::fromJson, and defaultNumber later looks only at the stored
 * entries.
 */
#include "clientcore/core/models/numbers/ai_numbers.h"

namespace velmora {

AINumberEntry AINumberEntry::fromJson(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
  return AINumberEntry{
      .country = in.optionalOr<std::string>("country", ""),
      .number = in.optionalOr<std::string>("number", ""),
      .type = in.optionalOr<std::string>("type", ""),
      .isDefault = in.optionalOr<bool>("is_default", false),
  };
}

AINumbersData AINumbersData::fromJson(const nlohmann::json& json) {
  const engine::JsonReader in(json);
  if (!in.isObject()) in.fail("expected an object");
  (void)in.optional<std::string>("user_country");
  AINumbersData data;
  if (const std::optional<engine::JsonReader> list = in.optional<engine::JsonReader>("numbers")) {
    for (const engine::JsonReader& entry : list->elements()) {
      // An object with a member of the wrong JSON type still throws here and ends the whole
      // reading.
      if (entry.isObject()) data.numbers.push_back(AINumberEntry::fromJson(entry));
    }
  }
  return data;
}

std::optional<AINumberEntry> AINumbersData::defaultNumber() const {
  for (const AINumberEntry& entry : numbers) {
    if (entry.isDefault) return entry;
  }
  // front() needs an entry, so the empty list must leave first.
  if (numbers.empty()) return std::nullopt;
  return numbers.front();
}

}  // namespace velmora
