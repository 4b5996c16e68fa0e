/*
 * The three reads send a GET and return what ApiTransport::object makes of the answer. The restore
 * is stricter: it checks its input before sending, sends under a key computed from the purchase
 * and the generation, and then checks the HTTP status, the purchase id and the status word in that
 * order.
 */
#include "clientcore/core/api/number_endpoints.h"

#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/release_answer_body.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/core/models/numbers/number_purchase_ids.h"

namespace velmora {

namespace http = engine::http;

engine::Task<nlohmann::json> NumberEndpoints::getRegisteredNumbers() {
  co_return ApiTransport::object(co_await api_.send("GET", "/me/numbers"));
}

engine::Task<nlohmann::json> NumberEndpoints::getAINumbers() {
  co_return ApiTransport::object(co_await api_.send("GET", "/me/ai-numbers"));
}

engine::Task<nlohmann::json> NumberEndpoints::getNumberCountries() {
  co_return ApiTransport::object(co_await api_.send("GET", "/me/numbers/countries"));
}

engine::Task<NumberRestoreStatus> NumberEndpoints::restoreRentedNumber(std::string purchaseId,
                                                                       std::string generation) {
  if (!isNumberPurchaseId(purchaseId) || generation.empty()) throw FormatError("Missing rental assignment");
  // The derived key must itself be a valid idempotency key, or fundedRequestOptions throws
  // ArgumentError before the request goes out.
  http::HttpOptions options = fundedRequestOptions(numberRestoreKey(purchaseId, generation));
  nlohmann::json body{{"generation", generation}};
  const http::HttpResponse answer =
      co_await api_.send("POST", "/me/numbers/" + ApiTransport::segment(purchaseId) + "/restore",
                         std::move(body), std::move(options));
  const std::optional<nlohmann::json> restored = releaseAnswerBody(answer);
  // Other success codes, such as 204, count as unverified. The body is tested before it is
  // dereferenced, so the order of these conditions matters.
  const bool verified = (answer.statusCode == 200 || answer.statusCode == 202) && restored &&
                        contract::text(contract::member(*restored, "purchase_id")) == purchaseId;
  if (!verified) throw FormatError("Unverified number restoration");
  // A missing status and an unknown word end in the same error, so a new word from the service
  // fails here until numberRestoreStatusFromWire maps it.
  const std::optional<std::string> status = contract::text(contract::member(*restored, "status"));
  const std::optional<NumberRestoreStatus> known =
      status ? numberRestoreStatusFromWire(*status) : std::nullopt;
  if (!known) throw FormatError("Unknown number restoration status");
  co_return *known;
}

}  // namespace velmora
