/*
 * Fills the exception by moving the request, code and reason into its own fields, so a handler can
 * still read them after the throwing function's locals are gone.
 */
#include "clientcore/features/numbers/records/number_order_rejected.h"

#include <utility>

namespace velmora::numbers {

NumberOrderRejected::NumberOrderRejected(NumberOrderRequest request, std::string code,
                                         std::optional<std::string> reason,
                                         std::optional<utils::UtcInstant> didNextSlotAvailableAt)
    : std::runtime_error("The service refused the number order"),
      request_(std::move(request)),
      code_(std::move(code)),
      reason_(std::move(reason)),
      didNextSlotAvailableAt_(didNextSlotAvailableAt) {}

}  // namespace velmora::numbers
