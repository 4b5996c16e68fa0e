#pragma once

// StripePaymentMethod: one card saved with Stripe for the account, as the billing screen lists it. A member
// of another JSON type than its own fails the reading (and with it the whole list).

#include <cstdint>
#include <string>

#include "engine/json/json_reader.h"

namespace velmora {

struct StripePaymentMethod {
  std::string id;
  // The card brand code ("visa", ...).
  std::string brand;
  std::string last4;
  std::int64_t expMonth = 0;
  std::int64_t expYear = 0;
  bool isDefault = false;

  // Missing members take the defaults above; the expiry numbers are cut to whole numbers. Throws
  // JsonDecodeError for a value that is not an object or a member of another type.
  static StripePaymentMethod fromJson(const engine::JsonReader& in);

  bool operator==(const StripePaymentMethod&) const = default;
};

}  // namespace velmora
