/*
 * Turns one JSON object into a saved card record; the object check comes first, because every
 * member read after it is optional and would not demand that anything be present.
 */
#include "clientcore/core/models/billing/stripe_payment_method.h"

#include "clientcore/core/models/billing/truncated_integer.h"

namespace velmora {

StripePaymentMethod StripePaymentMethod::fromJson(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
  return StripePaymentMethod{
      .id = in.optionalOr<std::string>("id", ""),
      .brand = in.optionalOr<std::string>("brand", ""),
      .last4 = in.optionalOr<std::string>("last4", ""),
      .expMonth = truncatedInteger(in, "exp_month", 0),
      .expYear = truncatedInteger(in, "exp_year", 0),
      .isDefault = in.optionalOr<bool>("is_default", false),
  };
}

}  // namespace velmora
