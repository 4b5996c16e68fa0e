/*
 * Checks purchase ids and derives a restore key and two in-app locations from them. The two checks
 * answer false instead of throwing. The three builders check nothing and take the id as given.
 */
#include "clientcore/core/models/numbers/number_purchase_ids.h"

#include "clientcore/core/utils/uuid.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

bool isNumberPurchaseId(std::string_view text) {
  if (text.empty() || text.size() > 128) return false;
  for (const char c : text) {
    const bool word =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!word) return false;
  }
  return true;
}

// The type test must come first: get_ref throws on a value that is not a string.
bool validNumberPurchaseId(const nlohmann::json& value) {
  return value.is_string() && isNumberPurchaseId(value.get_ref<const std::string&>());
}

// A valid purchase id holds no colon, so the first colon after the prefix ends it and different
// pairs give different names.
std::string numberRestoreKey(std::string_view purchaseId, std::string_view generation) {
  std::string name = "velmora:did-restore:";
  name += purchaseId;
  name += ':';
  name += generation;
  return utils::uuidV5(utils::kUuidNamespaceUrl, name);
}

std::string numberPurchaseLocation(std::string_view purchaseId) {
  return "/profile?" + engine::http::encodeQuery({{"tab", "2"}, {"purchase_id", std::string(purchaseId)}});
}

std::string numberRentalRecoveryLocation(std::string_view purchaseId, std::string_view generation) {
  return "/profile?" + engine::http::encodeQuery({{"tab", "1"},
                                                  {"restore_purchase_id", std::string(purchaseId)},
                                                  {"restore_generation", std::string(generation)},
                                                  {"rent", "numbers"}});
}

}  // namespace velmora
