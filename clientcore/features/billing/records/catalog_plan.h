#pragma once

// One plan of the plans catalogue (GET /me/plans) as the plan tab and the number rental sheet read it. The
// catalogue lists the number plans ("phone_rental", "phone_rental_<n>") beside others; each is read
// leniently: a member that is absent or of another type gives its default, and an element that is no object
// reads as no plan at all.
//
//   for (const CatalogPlan& plan : CatalogPlan::listFromJson(answer)) if (plan.planId == "phone_rental") ...

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmora::billing {

struct CatalogPlan {
  // "plan_id", lower-cased; empty when it is absent or no text.
  std::string planId;
  // "monthly_price" when it is a number, else 0.
  double monthlyPrice = 0;
  // "phone_limit" when it is a number (saturated into the type), else nothing.
  std::optional<std::int64_t> phoneLimit;

  // Nothing for a value that is no object.
  static std::optional<CatalogPlan> fromJson(const nlohmann::json& json);
  // The plans of the catalogue's elements, in order; elements that are no objects are left out.
  static std::vector<CatalogPlan> listFromJson(const nlohmann::json& list);
  bool operator==(const CatalogPlan&) const = default;
};

}  // namespace velmora::billing
