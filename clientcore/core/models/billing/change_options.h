#pragma once

// ChangeOptions: the plan changes one subscription group may make, as the service lists them for the
// announced platform: the group key, the version of the list, the current plan and one object per option.
// Reading never fails: members of the wrong JSON type read as absent or empty. The current plan and the
// options are kept as the service's objects, for the plan tiles to read. Where Stripe routes are allowed
// (web, which this desktop announces, and macos) the options are those the service sent; narrowing them for
// a store platform is not done here.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/models/billing/plan_change_platform.h"

namespace velmora {

struct ChangeOptions {
  // Empty when the answer has none.
  std::string group;
  std::optional<std::int64_t> optionsVersion;
  std::optional<nlohmann::json> current;
  // The object elements of "options", in order.
  std::vector<nlohmann::json> options;

  static ChangeOptions fromJson(const nlohmann::json& object, PlanChangePlatform platform);

  bool operator==(const ChangeOptions&) const = default;
};

}  // namespace velmora
