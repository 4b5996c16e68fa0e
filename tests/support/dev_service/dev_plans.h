#pragma once

// What the demo account's plan tab needs besides the billing answers: number plans in the plans list
// ("/me/plans"), so that the number rental card shows its price and the sheet lists plans of one, three and
// five numbers the user can rent (the account holds the one-number plan; the checkout demo takes the others).

#include <nlohmann/json.hpp>

namespace velmora::testing::dev_plans {

// The number plans of the demo catalogue: "phone_rental" (1 number), "phone_rental_3" and "phone_rental_5".
nlohmann::json numberPlans();
// The plans answer with the number plans added after its own plans.
nlohmann::json withNumberPlans(nlohmann::json plans);

}  // namespace velmora::testing::dev_plans
