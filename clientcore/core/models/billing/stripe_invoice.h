#pragma once

// StripeInvoice: one Stripe invoice of the account, as the billing screen lists it, with the links to its
// hosted page and its PDF. A member of another JSON type than its own fails the reading (and with it the
// whole list).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/json/json_reader.h"

namespace velmora {

struct StripeInvoice {
  std::string number;
  // Lower-cased; "usd" when the answer has none.
  std::string currency = "usd";
  // Stripe's invoice status ("paid", "open", ...).
  std::string status;
  // Minor units of the currency.
  std::int64_t amountPaid = 0;
  // When Stripe created it; the epoch when the answer has no time.
  std::chrono::sys_seconds created{};
  // Absent when missing or empty.
  std::optional<std::string> hostedInvoiceUrl;
  std::optional<std::string> invoicePdf;

  // Missing members take the defaults above; numbers are cut to whole numbers; "id" is checked to be a
  // string and dropped. Throws JsonDecodeError for a value that is not an object or a member of another type.
  static StripeInvoice fromJson(const engine::JsonReader& in);

  bool operator==(const StripeInvoice&) const = default;
};

}  // namespace velmora
