/*
 * Builds a fixed list of number plans and appends it to a plans answer, leaving the plans already
 * there in front.
 */
#include "tests/support/dev_service/dev_plans.h"

namespace velmora::testing::dev_plans {

nlohmann::json numberPlans() {
  const auto plan = [](const char* id, const char* name, double monthly, int numbers) {
    return nlohmann::json{
        {"plan_id", id}, {"name", name}, {"monthly_price", monthly}, {"phone_limit", numbers}};
  };
  return nlohmann::json::array({plan("phone_rental_5", "5 Velmora numbers", 19.99, 5),
                                plan("phone_rental", "1 Velmora number", 4.99, 1),
                                plan("phone_rental_3", "3 Velmora numbers", 12.99, 3)});
}

nlohmann::json withNumberPlans(nlohmann::json plans) {
  // is_object comes first because a string key on a JSON array would throw. An answer without a
  // "plans" array is replaced whole, so its other keys are dropped.
  if (!plans.is_object() || !plans["plans"].is_array()) plans = {{"plans", nlohmann::json::array()}};
  for (const nlohmann::json& plan : numberPlans()) plans["plans"].push_back(plan);
  return plans;
}

}  // namespace velmora::testing::dev_plans
