// The restore operation of ApiClient: a retained rented number restored under a key derived from the
// purchase and the rental generation, so every retry of one restore carries the same key.

#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/release_answer_body.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/contract_values.h"
#include "clientcore/core/models/number_purchase_ids.h"

namespace velmora {

namespace http = engine::http;

// Restores one number and returns its status only after the answer has been matched to the
// request; anything that can't be matched ends in a FormatError.
engine::Task<NumberRestoreStatus> ApiClient::restoreRentedNumber(std::string purchaseId,
                                                                 std::string generation) {
  // Checked before the key is derived and before anything is sent, so an incomplete assignment
  // causes no request.
  if (!isNumberPurchaseId(purchaseId) || generation.empty()) throw FormatError("Missing rental assignment");
  http::HttpOptions options = fundedRequestOptions(numberRestoreKey(purchaseId, generation));
  nlohmann::json body{{"generation", generation}};
  const http::HttpResponse answer = co_await send("POST", "/me/numbers/" + segment(purchaseId) + "/restore",
                                                  std::move(body), std::move(options));
  const std::optional<nlohmann::json> restored = releaseAnswerBody(answer);
  // A 200 or 202 alone isn't enough: the body must also be readable and name the same purchase. An
  // answer without purchase_id compares unequal and is refused, as is another success code such as
  // 204.
  const bool verified = (answer.statusCode == 200 || answer.statusCode == 202) && restored &&
                        contract::text(contract::member(*restored, "purchase_id")) == purchaseId;
  if (!verified) throw FormatError("Unverified number restoration");
  const std::optional<std::string> status = contract::text(contract::member(*restored, "status"));
  // A missing status and one this client doesn't know both become an empty value, so both are
  // refused below.
  const std::optional<NumberRestoreStatus> known =
      status ? numberRestoreStatusFromWire(*status) : std::nullopt;
  if (!known) throw FormatError("Unknown number restoration status");
  co_return *known;
}

}  // namespace velmora
