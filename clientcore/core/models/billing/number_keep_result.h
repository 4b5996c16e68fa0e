#pragma once

// NumberKeepResult: the service's answer after the user chose which rented numbers stay when a plan lowers
// the number allowance: how many numbers are kept and from when. Reading never fails.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velmora {

struct NumberKeepResult {
  // 0 when the answer has none.
  std::int64_t keep = 0;
  // The service's time text.
  std::optional<std::string> effectiveAt;

  static NumberKeepResult fromJson(const nlohmann::json& object);

  bool operator==(const NumberKeepResult&) const = default;
};

}  // namespace velmora
