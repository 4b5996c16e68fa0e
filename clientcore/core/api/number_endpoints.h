#pragma once

// NumberEndpoints: ApiClient's operations for the user's registered numbers, the AI numbers the account
// rents, the number shop's countries (the primary number is the phone tab's own: features/phone/api) and
// the restore of a retained rented number, under a key derived from the purchase and the rental
// generation so every retry of one restore carries the same key. It sends through the transport of the
// ApiClient it is part of (not owned).

#include <nlohmann/json.hpp>
#include <string>

#include "clientcore/core/api/api_transport.h"
#include "clientcore/core/models/numbers/number_restore_status.h"
#include "engine/async/task.h"

namespace velmora {

class NumberEndpoints {
 public:
  explicit NumberEndpoints(ApiTransport& api) : api_(api) {}

  // The user's registered numbers with their state.
  engine::Task<nlohmann::json> getRegisteredNumbers();
  // The AI numbers the account rents.
  engine::Task<nlohmann::json> getAINumbers();
  // The countries where numbers can be rented.
  engine::Task<nlohmann::json> getNumberCountries();

  // Restores `generation` of the retained purchase under numberRestoreKey(purchaseId, generation).
  // FormatError "Missing rental assignment" (nothing is sent) for an invalid purchase id or an empty
  // generation, "Unverified number restoration" unless a 200 or 202 names the purchase, "Unknown number
  // restoration status" for a status the client does not know.
  engine::Task<NumberRestoreStatus> restoreRentedNumber(std::string purchaseId, std::string generation);

 private:
  ApiTransport& api_;
};

}  // namespace velmora
