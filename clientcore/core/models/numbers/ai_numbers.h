#pragma once

// The service's AI numbers of the account, as GET "/me/ai-numbers" answers them: the numbers the user calls
// to speak with the AI (type "SPEAK_WITH_AI") or to record a meeting ("RECORDING"). The AI numbers provider
// builds them and hands them to the AI numbers cache; the conversation screens and the dashboard read
// defaultNumber(). Reading: a missing or null key takes its default, a value of another JSON type fails the
// whole answer with JsonDecodeError, list entries that are not objects are skipped.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/json_reader.h"

namespace velmora {

struct AINumberEntry {
  // ISO country code.
  std::string country;
  // E.164.
  std::string number;
  // "SPEAK_WITH_AI" or "RECORDING" as the service sends it.
  std::string type;
  bool isDefault = false;

  // "country", "number", "type" and "is_default".
  static AINumberEntry fromJson(const engine::JsonReader& in);

  bool operator==(const AINumberEntry&) const = default;
};

struct AINumbersData {
  std::vector<AINumberEntry> numbers;

  // "numbers" (a list or null); "user_country" is checked to be a text and dropped.
  static AINumbersData fromJson(const nlohmann::json& json);

  // The first entry marked default, else the first entry; nothing without entries.
  std::optional<AINumberEntry> defaultNumber() const;

  bool operator==(const AINumbersData&) const = default;
};

}  // namespace velmora
