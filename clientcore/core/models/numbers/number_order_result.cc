/*
 * Accepts a service answer only when it matches the request it is read for, then tells from status
 * and code how far the order has come. fromJson passes its checks through require and builds the
 * object last, so a failed check leaves no half-filled result. isAcquired and isTerminal rely on
 * the pairs that codeFits let through.
 */
#include "clientcore/core/models/numbers/number_order_result.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/core/utils/uuid.h"

namespace velmora {

namespace {

constexpr const char* kUnverified = "Unverified original number-order result";

constexpr std::array<std::string_view, 6> kStatuses{"pending",  "cancelled", "failed",
                                                    "acquired", "releasing", "released"};

// A status not named here fits any code, which covers "cancelled" and "failed". An unknown status
// would fit too, so kStatuses must be checked before this.
bool codeFits(std::string_view status, std::string_view code) {
  if (status == "pending") return code == "order_preparing" || code == "provider_reconciliation_required";
  if (status == "acquired") return code.empty() || code == "number_projection_pending";
  if (status == "releasing" || status == "released") return code.empty();
  return true;
}

void require(bool holds) {
  if (!holds) throw FormatError(kUnverified);
}

}  // namespace

NumberOrderResult NumberOrderResult::fromJson(const nlohmann::json& json, const NumberOrderRequest& request) {
  using contract::member;
  require(json.is_object());
  // A missing member gives an empty optional, which never equals a text, so absent and different
  // ids both fail here.
  require(contract::text(member(json, "request_id")) == request.requestId());
  require(contract::text(member(json, "phone_number")) == request.phoneNumber());

  const std::optional<std::string> purchaseId = contract::text(member(json, "purchase_id"));
  // The optional is tested before it is dereferenced; the status check below depends on the same
  // order.
  require(purchaseId && utils::isCanonicalUuidV7(*purchaseId));

  const std::optional<std::string> status = contract::text(member(json, "status"));
  require(status && std::find(kStatuses.begin(), kStatuses.end(), *status) != kStatuses.end());

  std::string code;
  // Missing and null both leave the code empty, while a value that is present but not a text
  // within the limit fails the answer.
  if (const nlohmann::json* value = member(json, "code"); value && !value->is_null()) {
    const std::optional<std::string> text = contract::textOfLength(value, 0, 128);
    require(text.has_value());
    code = *text;
  }

  const std::optional<utils::UtcInstant> startBefore = contract::instant(member(json, "start_before"));
  require(startBefore.has_value());
  require(contract::boolean(member(json, "replayed")).has_value());
  // By now a missing code has become "", which "acquired" accepts and "pending" refuses.
  require(codeFits(*status, code));

  // A hint for the screens, not a term of the order: the service may write it without a zone, which is then
  // the desktop's local time. A hint that cannot be read is left out; the result it came with still stands.
  std::optional<utils::UtcInstant> nextSlot;
  if (const std::optional<std::string> text = contract::text(member(json, "did_next_slot_available_at"))) {
    nextSlot = utils::parseDateTime(*text);
  }

  // The result keeps its own copy of the request, so it does not depend on how long the caller's
  // lives.
  NumberOrderResult result(request);
  result.purchaseId_ = *purchaseId;
  result.status_ = *status;
  result.code_ = std::move(code);
  result.startBefore_ = *startBefore;
  result.didNextSlotAvailableAt_ = nextSlot;
  return result;
}

nlohmann::json NumberOrderResult::toJson() const {
  nlohmann::json json{{"request_id", request_.requestId()},
                      {"phone_number", request_.phoneNumber()},
                      {"purchase_id", purchaseId_},
                      {"status", status_},
                      {"code", code_},
                      {"start_before", utils::formatUtcInstant(startBefore_)}};
  if (didNextSlotAvailableAt_) {
    json["did_next_slot_available_at"] = utils::formatUtcInstant(*didNextSlotAvailableAt_);
  }
  return json;
}

bool NumberOrderResult::isAcquired() const { return status_ == "acquired" && code_.empty(); }

// False remains for "pending" and for "acquired" with "number_projection_pending", the two cases
// in which the order must be asked about again.
bool NumberOrderResult::isTerminal() const {
  return isAcquired() || status_ == "cancelled" || status_ == "failed" || status_ == "releasing" ||
         status_ == "released";
}

}  // namespace velmora
