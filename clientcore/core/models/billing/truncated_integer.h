#pragma once

// Whole numbers of the Stripe records, where the service may send a number with a fraction: the fraction is
// cut off. Another JSON type, or a number past the 64-bit range, fails the reading with JsonDecodeError.

#include <cstdint>
#include <string_view>

#include "engine/json/json_reader.h"

namespace velmora {

// The member `name` of `in` truncated to an integer; `fallback` when it is missing or null.
std::int64_t truncatedInteger(const engine::JsonReader& in, std::string_view name, std::int64_t fallback);

}  // namespace velmora
