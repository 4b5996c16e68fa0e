#include "clientcore/core/api/call_quote_api.h"

#include <string>
#include <utility>

#include "clientcore/core/api/typed_request_options.h"
#include "clientcore/core/errors/contract_errors.h"
#include "engine/http/uri_encoding.h"

namespace velmora {

namespace http = engine::http;

utils::UtcInstant systemWallClock() {
  return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

engine::Task<CallQuote> CallQuoteApi::quote(CallQuoteTarget target,
                                            std::optional<engine::CancelToken> cancel) {
  return request(client_, clock_, std::move(target), std::move(cancel));
}

engine::Task<CallQuote> CallQuoteApi::request(http::HttpClient& client, WallClock clock,
                                              CallQuoteTarget target,
                                              std::optional<engine::CancelToken> cancel) {
  http::HttpOptions options = typedRequestOptions(kTypedRequestTimeout, std::move(cancel));
  options.validateStatus = [](int status) { return status == 200 || status == 402; };

  std::string method = "GET";
  std::string path;
  http::RequestBody body;
  if (target.draft()) {
    method = "POST";
    path = "/me/jobs/quote";
    // The draft text is our own canonical JSON, so it always parses.
    body = nlohmann::json{{"job", nlohmann::json::parse(*target.draft())},
                          {"target_index", target.draftTargetIndex().value_or(0)}};
  } else if (target.jobId()) {
    path = "/me/jobs/" + http::encodePathSegment(*target.jobId()) + "/targets/" +
           http::encodePathSegment(target.targetId().value_or("")) + "/quote";
  } else {
    path = "/me/billing/quote";
    const std::string service(target.requestedService());
    options.query.emplace_back("service", service);
    if (service == "webrtc_call") {
      options.query.emplace_back("destination", target.destination());
      options.query.emplace_back("caller_id", target.callerId());
    }
  }

  const http::HttpResponse response =
      co_await client.request(std::move(method), std::move(path), std::move(options), std::move(body));
  const std::optional<nlohmann::json> answer = typedResponseBody(response);
  if (!answer) throw FormatError(kMissing);
  CallQuote quote = CallQuote::fromJson(*answer, target, response.statusCode == 402);
  if (!(quote.expiresAt() > clock())) throw FormatError(kExpired);
  co_return quote;
}

}  // namespace velmora
