#pragma once

// The small functions on the purchase id of a rented number that the number list, the deep links and the
// receptionist result share: which texts are purchase ids, the stable key of a restore, and the in-app
// location of one purchase.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace velmora {

// 1 to 128 ASCII letters, digits, "_" or "-".
bool isNumberPurchaseId(std::string_view text);
// The same for a JSON value: false unless it is a text.
bool validNumberPurchaseId(const nlohmann::json& value);

// The idempotency key of restoring `generation` of the purchase: the version-5 UUID, in the URL namespace, of
// "velmora:did-restore:<purchase id>:<generation>", so every retry of that restore, on any device, carries
// the same key.
std::string numberRestoreKey(std::string_view purchaseId, std::string_view generation);

// "/profile?tab=2&purchase_id=<id>", the id percent-encoded as a query value.
std::string numberPurchaseLocation(std::string_view purchaseId);

// The plan tab with the number plans that make room for restoring `generation` of the purchase:
// "/profile?tab=1&restore_purchase_id=<id>&restore_generation=<generation>&rent=numbers", both encoded.
std::string numberRentalRecoveryLocation(std::string_view purchaseId, std::string_view generation);

}  // namespace velmora
