/*
 * Builds the keep answer from two lenient reads, so a missing or unreadable count becomes 0 and an
 * unreadable time stays absent.
 */
#include "clientcore/core/models/billing/number_keep_result.h"

#include "clientcore/core/models/billing/lenient_json.h"

namespace velmora {

NumberKeepResult NumberKeepResult::fromJson(const nlohmann::json& object) {
  return NumberKeepResult{lenient_json::integer(object, "keep").value_or(0),
                          lenient_json::text(object, "effective_at")};
}

}  // namespace velmora
