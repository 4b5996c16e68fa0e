/*
 * Checks the call id before it enters a path, fetches the offer with short time-outs, and reads
 * the budget only after the offer's own call id and type have matched.
 */
#include "clientcore/core/api/incoming_call_budget.h"

#include <chrono>
#include <string>

#include "clientcore/core/api/typed_request_options.h"
#include "clientcore/core/errors/contract_errors.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

namespace http = engine::http;

// The id is taken by value because it is compared again after the await, when a caller's temporary
// could be gone.
engine::Task<std::optional<CallBudget>> fetchIncomingCallBudget(http::HttpClient& client,
                                                                std::string callId) {
  if (!contract::isWordOf(callId, 1, 256, "_.:-")) throw FormatError("Invalid incoming call identity");
  http::HttpOptions options = typedRequestOptions(std::chrono::seconds(3), std::nullopt);
  std::string path = "/me/webrtc/calls/" + http::encodePathSegment(callId) + "/offer";
  const http::HttpResponse response = co_await client.get(std::move(path), std::move(options));
  const nlohmann::json& offer = response.json();
  // An empty optional differs from every string, so a missing call id or type fails here in the
  // same way as a wrong one.
  if (!response.isJson() || !offer.is_object() ||
      contract::text(contract::member(offer, "call_id")) != callId ||
      contract::text(contract::member(offer, "sdp_type")) != "offer") {
    throw FormatError("Incoming offer identity mismatch");
  }
  const nlohmann::json copy = offer;
  co_return CallBudget::fromJson(copy);
}

}  // namespace velmora
