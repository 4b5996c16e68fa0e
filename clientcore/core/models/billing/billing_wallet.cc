/*
 * Checks a wallet snapshot strictly before a BillingWallet can exist: parsing either yields a
 * fully validated value or throws, and writing returns just the two numbers kept.
 */
#include "clientcore/core/models/billing/billing_wallet.h"

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"

namespace velmora {

BillingWallet BillingWallet::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw JsonTypeError("a JSON object");
  const std::optional<std::int64_t> available =
      contract::integerIn(contract::member(json, "available_credits"), 0);
  const std::optional<std::int64_t> reserved =
      contract::integerIn(contract::member(json, "reserved_credits"), 0);
  const std::optional<std::int64_t> revision = contract::integerIn(contract::member(json, "revision"), 1);
  // Reserved credits still decide validity though they are dropped: {"available_credits": 5,
  // "revision": 1} throws for lack of them.
  if (!available || !reserved || !revision) throw FormatError(kInvalid);
  return BillingWallet(*available, *revision);
}

nlohmann::json BillingWallet::toJson() const {
  return {{"available_credits", availableCredits_}, {"revision", revision_}};
}

}  // namespace velmora
