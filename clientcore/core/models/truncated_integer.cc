#include "clientcore/core/models/truncated_integer.h"

#include <cmath>
#include <optional>

namespace velmora {

std::int64_t truncatedInteger(const engine::JsonReader& in, std::string_view name, std::int64_t fallback) {
  const std::optional<engine::JsonReader> value = in.optional<engine::JsonReader>(name);
  if (!value) return fallback;
  const nlohmann::json& raw = value->raw();
  if (raw.is_number_integer()) return value->get<std::int64_t>();
  if (!raw.is_number_float()) return value->get<std::int64_t>();  // fails with the type it found
  const double n = std::trunc(raw.get<double>());
  // 2^63 is the first double past the range; the lowest value, -2^63, is exact.
  if (!std::isfinite(n) || n < -9223372036854775808.0 || n >= 9223372036854775808.0) {
    value->fail("expected a number in range");
  }
  return static_cast<std::int64_t>(n);
}

}  // namespace velmora
