#pragma once

// NumberOrderResult: the service's answer about one phone-number order, verified against the journaled
// request it answers: the same request id and number, a time-ordered purchase id, a known status with a code
// that fits it, and the instant before which the order must start. NumberOrderApi makes it from the answers
// of the order protocol; the phone-number feature's journal keeps the order until the result is terminal.
//
//   NumberOrderResult result = NumberOrderResult::fromJson(body, request);
//   if (result.isAcquired()) ...             // the number is the user's
//   else if (!result.isTerminal()) ...       // still under way: ask again later
//
// Statuses and the codes each takes: "pending" with "order_preparing" or "provider_reconciliation_required";
// "acquired" with "" (done) or "number_projection_pending" (not yet visible, so not terminal); "failed" and
// "cancelled" with any code of at most 128 characters; "releasing" and "released" with "". Every broken rule
// throws FormatError "Unverified original number-order result".

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora {

class NumberOrderResult {
 public:
  // Reads "request_id" and "phone_number" (equal to the request's), "purchase_id", "status", "code" (missing
  // or null is ""), "start_before" (a date-time with a zone designator), "replayed" (a required boolean that
  // is not kept) and "did_next_slot_available_at" (read when it is a text, a date-time with or without a
  // designator; ignored when it is of another type).
  static NumberOrderResult fromJson(const nlohmann::json& json, const NumberOrderRequest& request);
  // The members this result holds, in the form fromJson reads ("replayed" is not among them).
  nlohmann::json toJson() const;

  const NumberOrderRequest& request() const { return request_; }
  const std::string& purchaseId() const { return purchaseId_; }
  const std::string& status() const { return status_; }
  const std::string& code() const { return code_; }
  utils::UtcInstant startBefore() const { return startBefore_; }
  // When the next number slot frees up, when the service said.
  const std::optional<utils::UtcInstant>& didNextSlotAvailableAt() const { return didNextSlotAvailableAt_; }

  // "acquired" with no code.
  bool isAcquired() const;
  // Acquired, or "cancelled", "failed", "releasing" or "released": the service will not change the order's
  // fate any more.
  bool isTerminal() const;

  bool operator==(const NumberOrderResult&) const = default;

 private:
  explicit NumberOrderResult(NumberOrderRequest request) : request_(std::move(request)) {}

  NumberOrderRequest request_;
  std::string purchaseId_;
  std::string status_;
  std::string code_;
  utils::UtcInstant startBefore_{};
  std::optional<utils::UtcInstant> didNextSlotAvailableAt_;
};

}  // namespace velmora
