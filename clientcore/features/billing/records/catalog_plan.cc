/*
 * Turns the plans catalogue's JSON into records without failing on odd members. The list reader
 * passes each element to the single reader and keeps what comes back, so one bad element does not
 * cost the others.
 */
#include "clientcore/features/billing/records/catalog_plan.h"

#include <cctype>

#include "engine/json/json_number.h"

namespace velmora::billing {

std::optional<CatalogPlan> CatalogPlan::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  CatalogPlan plan;
  if (const auto id = json.find("plan_id"); id != json.end() && id->is_string()) {
    plan.planId = id->get<std::string>();
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : plan.planId) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (const auto price = json.find("monthly_price"); price != json.end() && price->is_number())
    plan.monthlyPrice = price->get<double>();
  if (const auto limit = json.find("phone_limit"); limit != json.end() && limit->is_number())
    plan.phoneLimit = engine::saturatedInteger<std::int64_t>(*limit);
  return plan;
}

std::vector<CatalogPlan> CatalogPlan::listFromJson(const nlohmann::json& list) {
  std::vector<CatalogPlan> plans;
  // An answer that is no array reads as an empty catalogue.
  if (!list.is_array()) return plans;
  for (const nlohmann::json& element : list) {
    if (std::optional<CatalogPlan> plan = fromJson(element)) plans.push_back(std::move(*plan));
  }
  return plans;
}

}  // namespace velmora::billing
