/*
 * Settles an absent member first, then the JSON type, then the range, so a member sent as 12.9 is
 * read as 12.
 */
#include "clientcore/core/models/billing/truncated_integer.h"

#include <optional>

#include "engine/json/json_number.h"

namespace velmora {

std::int64_t truncatedInteger(const engine::JsonReader& in, std::string_view name, std::int64_t fallback) {
  const std::optional<engine::JsonReader> value = in.optional<engine::JsonReader>(name);
  if (!value) return fallback;
  const nlohmann::json& raw = value->raw();
  // Texts and booleans end here, so the truncation below is given numbers only.
  if (!raw.is_number()) return value->get<std::int64_t>();  // fails with the type it found
  const std::optional<std::int64_t> whole = engine::truncatedInRange<std::int64_t>(raw);
  if (!whole) value->fail("expected a number in range");
  return *whole;
}

}  // namespace velmora
