/*
 * Places a journaled order in two steps, a lookup and then, only when the service does not know
 * the order, the post. Both build their options through orderOptions, so the environment check
 * comes before either request, and both pass a successful answer through decode, which ties it to
 * the request. A refused post ends in one of three ways: a settled result, a NumberOrderRejected,
 * or the original error rethrown because the order may still exist. The object keeps nothing
 * between calls; the request carries what identifies the order.
 */
#include "clientcore/features/numbers/api/number_order_api.h"

#include <string>
#include <string_view>
#include <utility>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/api/prepaid_refusal.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/json/contract_values.h"
#include "clientcore/features/numbers/api/journaled_request_options.h"
#include "clientcore/features/numbers/records/number_order_rejected.h"
#include "engine/http/http_error.h"
#include "engine/http/uri_encoding.h"

namespace velmora::numbers {

namespace http = engine::http;

namespace {

constexpr std::string_view kProtocolHeader = "X-Number-Order-Protocol";
constexpr std::string_view kProtocolVersion = "prepaid-v1";

http::HttpOptions orderOptions(const http::HttpClient& client, const NumberOrderRequest& request) {
  requireJournaledEnvironment(client, request.apiBaseUrl(), "Original API environment changed");
  return journaledRequestOptions(request.requestId(), kProtocolHeader, kProtocolVersion);
}

void verify(const http::HttpResponse& response) {
  if (!answerCarries(response, kProtocolHeader, kProtocolVersion)) {
    throw FormatError("Server number-order contract is unavailable");
  }
}

// Checks the protocol first, then the key and the body, then the content, so that an answer
// without the protocol is reported as such and not as a missing result.
NumberOrderResult decode(const http::HttpResponse& response, const NumberOrderRequest& request) {
  verify(response);
  const nlohmann::json* body = objectBody(response);
  if (!answerCarries(response, kIdempotencyKeyHeader, request.requestId()) || !body) {
    throw FormatError("Missing original number-order result");
  }
  return NumberOrderResult::fromJson(*body, request);
}

std::string codeOf(const nlohmann::json& body) {
  return contract::text(contract::member(body, "code")).value_or("");
}

// A prepaid refusal that the service gives before it admits the order: it names no message, request,
// reservation, job or purchase of its own, so nothing of the order can have started.
bool isRefusedBeforeAdmission(int status, const nlohmann::json& body) {
  return isDefinitivePreAdmissionRefusal(
      status, body,
      {PrepaidRefusalKind::insufficientCredits, PrepaidRefusalKind::fundsReserved,
       PrepaidRefusalKind::pricingUnavailable});
}

// Status and code must fit together: a 400 with "did_limit_reached" matches neither pair and is
// left to the prepaid check. A code that is absent or no text reads as empty and matches none of
// the codes named here.
bool isDefinitiveRefusal(int status, const nlohmann::json& body) {
  const std::string code = codeOf(body);
  if (status == 400 && code == "invalid_number_order") return true;
  if (status == 403 &&
      (code == "subscription_required" || code == "did_limit_reached" || code == "did_slot_cooldown")) {
    return true;
  }
  return isRefusedBeforeAdmission(status, body);
}

NumberOrderRejected rejection(const nlohmann::json& body, const NumberOrderRequest& request) {
  std::optional<utils::UtcInstant> nextSlot;
  // A hint of when to try again; a text that is no date-time leaves it out rather than hiding the refusal.
  if (const std::optional<std::string> text =
          contract::text(contract::member(body, "did_next_slot_available_at"))) {
    nextSlot = utils::parseDateTime(*text);
  }
  return NumberOrderRejected(request, codeOf(body), contract::text(contract::member(body, "reason")),
                             nextSlot);
}

}  // namespace

engine::Task<std::optional<NumberOrderResult>> NumberOrderApi::status(NumberOrderRequest request) {
  http::HttpOptions options = orderOptions(client_, request);
  options.query.emplace_back("phone_number", request.phoneNumber());
  const std::string path = "/me/numbers/orders/" + http::encodePathSegment(request.requestId());
  std::optional<http::HttpResponse> answer;
  try {
    answer = co_await client_.get(path, std::move(options));
  } catch (const http::HttpError& error) {
    const std::optional<http::HttpResponse>& refused = error.response();
    const nlohmann::json* body = refused ? objectBody(*refused) : nullptr;
    // A 404 alone is not enough: one with no object body, or with another code, is rethrown, so
    // submit() does not take it for leave to post.
    if (!refused || refused->statusCode != 404 || !body || codeOf(*body) != "number_order_not_found") throw;
    // The protocol header is needed here too; without it the FormatError keeps submit() from
    // posting on the strength of this answer.
    verify(*refused);
  }
  // Still empty only after the verified not-found above; the other failures have left by
  // exception.
  if (!answer) co_return std::nullopt;
  if (answer->statusCode != 200) throw FormatError("Invalid order status");
  co_return decode(*answer, request);
}

engine::Task<NumberOrderResult> NumberOrderApi::submit(NumberOrderRequest request) {
  // The request is copied into status() because it is needed again below. An exception from the
  // lookup ends submit() before anything is posted.
  if (std::optional<NumberOrderResult> known = co_await status(request)) co_return std::move(*known);

  http::HttpOptions options = orderOptions(client_, request);
  nlohmann::json body{{"phone_number", request.phoneNumber()}};
  std::optional<http::HttpResponse> answer;
  std::optional<NumberOrderResult> cancelled;
  try {
    answer = co_await client_.post("/me/numbers/order", std::move(body), std::move(options));
  } catch (const http::HttpError& error) {
    const std::optional<http::HttpResponse>& refused = error.response();
    const nlohmann::json* refusal = refused ? objectBody(*refused) : nullptr;
    if (!refusal) throw;
    // Looked at before the refusal codes, so a body with both the status "cancelled" and a refusal
    // code yields a result and no rejection. decode still demands both echoed headers.
    if (contract::text(contract::member(*refusal, "status")) == "cancelled") {
      // A cancelled order is settled: its result is the answer, refused status or not.
      cancelled = decode(*refused, request);
    } else if (isDefinitiveRefusal(refused->statusCode, *refusal)) {
      // A rejection tells the caller that the order is over, so it too must carry the protocol
      // header; the idempotency key is not asked for here.
      verify(*refused);
      throw rejection(*refusal, request);
    } else {
      throw;
    }
  }
  if (cancelled) co_return std::move(*cancelled);

  NumberOrderResult result = decode(*answer, request);
  // For example, "pending" with 202 passes, while "pending" with 200, or another status with 202,
  // throws although the body was decoded.
  const int expected = result.status() == "pending" ? 202 : 200;
  if (answer->statusCode != expected) throw FormatError("Inconsistent number-order acknowledgement");
  co_return result;
}

}  // namespace velmora::numbers
