#pragma once

// NumberOrderRejected: the service's verified, definitive refusal of a phone-number order (the order is
// invalid, the plan has no room or no slot, or the prepaid side refused it before admitting it). It is
// thrown by NumberOrderApi::submit; the phone-number feature then settles the journaled order as refused and
// tells the user why from `code` and `reason`. Any refusal that is not known to be definitive reaches the
// caller as the HTTP error instead, because the order's fate is then unknown.
//
// Its what() is a fixed text: the code and reason come from the service and are read through the accessors.

#include <optional>
#include <stdexcept>
#include <string>

#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/utils/utc_instant.h"

namespace velmora::numbers {

class NumberOrderRejected : public std::runtime_error {
 public:
  NumberOrderRejected(NumberOrderRequest request, std::string code, std::optional<std::string> reason,
                      std::optional<utils::UtcInstant> didNextSlotAvailableAt);

  const NumberOrderRequest& request() const { return request_; }
  // The service's machine code ("did_slot_cooldown", "insufficient_credits", ...).
  const std::string& code() const { return code_; }
  const std::optional<std::string>& reason() const { return reason_; }
  // When the next number slot frees up, for a refusal that waits for one.
  const std::optional<utils::UtcInstant>& didNextSlotAvailableAt() const { return didNextSlotAvailableAt_; }

 private:
  NumberOrderRequest request_;
  std::string code_;
  std::optional<std::string> reason_;
  std::optional<utils::UtcInstant> didNextSlotAvailableAt_;
};

}  // namespace velmora::numbers
