/*
 * Writes a plan target as the JSON of a request, using the wire texts of its provider and cadence.
 */
#include "clientcore/core/models/billing/plan_target.h"

namespace velmora {

std::string_view wire(BillingProvider provider) {
  switch (provider) {
    case BillingProvider::stripe:
      return "stripe";
    case BillingProvider::apple:
      return "apple";
    case BillingProvider::google:
      return "google";
  }
  // Reached only by a value outside the enum, which then reads as "stripe".
  return "stripe";
}

std::string_view wire(BillingCadence cadence) {
  return cadence == BillingCadence::yearly ? "yearly" : "monthly";
}

nlohmann::json PlanTarget::toJson() const {
  // Starts as an object because a default JSON value is null; a target with nothing set must give
  // {}.
  nlohmann::json json = nlohmann::json::object();
  if (provider) json["provider"] = wire(*provider);
  if (planId) json["plan_id"] = *planId;
  if (cadence) json["cadence"] = wire(*cadence);
  if (productId) json["product_id"] = *productId;
  return json;
}

}  // namespace velmora
