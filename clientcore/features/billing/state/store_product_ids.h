#pragma once

// The product ids of the two app stores and what they name. The App Store's ids live under the service's
// product namespace (a build setting): "<namespace>.bundle.<plan>.<cadence>", "<namespace>.phone_rental.<n>"
// and "<namespace>.credits.<n>", optionally with ".dev" after the namespace for test products. Google Play's
// are bare ids ("bundle_plus", "phone_rental_2", "credits_10"), optionally followed by ":" and a base plan.
//
//   planIdOfProduct("app.velmora.phone_rental.1")   -> "phone_rental"
//   planIdOfProduct("bundle_pro:monthly")           -> "pro"
//   appleProductIdForCreditPack("credits_10")       -> "<namespace>.credits.10"
//
// The stores themselves are not on this desktop; these rules still decide what a purchase or a restore the
// service reports names, and the catalogue diagnostics say which store set-up a warning came from.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/models/billing/plan_target.h"

namespace velmora::billing {

// The reverse-domain prefix of the service's App Store product ids.
std::string appleProductNamespace();
// True when the environment variable VELMORA_LOCAL_STOREKIT_TEST is "1" (only the diagnostics read it).
bool appleStoreKitTesting();
// The App Store catalogue of `productNamespace`: 4 credit packs, 3 plans by 2 cadences, 4 number rentals.
std::vector<std::string> appleCatalogProductIds(std::string_view productNamespace);
// The catalogue of this build's namespace.
std::vector<std::string> appleProductIds();

std::string appleProductIdForBundle(std::string_view planId, BillingCadence cadence);
// "phone_rental" and "phone_rental_1" to "_8" (1, 2, 4, 8 numbers); any other plan id has no product.
std::optional<std::string> appleProductIdForPhoneRental(std::string_view planId);
// The pack's last "_"-separated part names the product: "credits_10" and "10" give the same id.
std::string appleProductIdForCreditPack(std::string_view packId);

// Trimmed, cut before the first ":".
std::string googleBareProductId(std::string_view productId);
// The trimmed text after the first ":"; none without a ":" or with nothing after it.
std::optional<std::string> googleBasePlanIdOf(std::string_view productId);
// "bundle" or "phone_rental" by the bare id's prefix; none for any other id.
std::optional<std::string> googlePlayGroupOf(std::string_view productId);
bool isGooglePlayCreditPack(std::string_view productId);
std::optional<std::string> googleProductIdForCreditPack(std::string_view packId);
std::optional<std::string> googleProductIdForBundle(std::string_view planId);
std::optional<std::string> googleProductIdForPhoneRental(std::string_view planId);
std::optional<std::string> googleProductIdForPlan(std::string_view group, std::string_view planId);

// The plan id a store product id names ("phone_rental" for one number, "phone_rental_<n>" for more), or
// none (a credit pack, an unknown id).
std::optional<std::string> planIdOfProduct(std::optional<std::string_view> productId);

// A product id that names an App Store credit pack ("<namespace>[.dev].credits.").
bool isAppleCreditPackProduct(std::string_view productId);

// The facts every StoreKit catalogue warning carries: "flavor", "env", "namespace", "storekit_testing" and
// "bundle_id" (the installed application's id, looked up once per process).
LogPayload storeKitCatalogFacts();
// Logs `message` as a warning of the App Store adapter with `facts` and the catalogue facts.
void warnStoreKitCatalog(std::string_view message, LogPayload facts = LogPayload::object());

}  // namespace velmora::billing
