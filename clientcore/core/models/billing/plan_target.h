#pragma once

// PlanTarget: the plan a change aims at, as the preview request names it. Every member is optional and is
// written only when set.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum class BillingProvider { stripe, apple, google };
enum class BillingCadence { monthly, yearly };

// "stripe", "apple", "google".
std::string_view wire(BillingProvider provider);
// "monthly", "yearly".
std::string_view wire(BillingCadence cadence);

struct PlanTarget {
  std::optional<BillingProvider> provider;
  std::optional<std::string> planId;
  std::optional<BillingCadence> cadence;
  std::optional<std::string> productId;

  // {"provider", "plan_id", "cadence", "product_id"}, each only when set; {} for an empty target.
  nlohmann::json toJson() const;

  bool operator==(const PlanTarget&) const = default;
};

}  // namespace velmora
