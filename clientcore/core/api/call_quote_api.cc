/*
 * Requests a quote for a call target and returns it if it has not expired. The target decides the
 * route and method: a draft is posted with its job, while a job target and a plain service are
 * read with GET. The answer is then decoded against the same target, with status 402 passed on as
 * a flag, and its expiry is compared with the clock given at construction.
 */
#include "clientcore/core/api/call_quote_api.h"

#include <chrono>
#include <string>
#include <utility>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/canonical_json.h"
#include "engine/http/uri_encoding.h"
#include "engine/json/bounded_parse.h"

namespace velmora {

namespace http = engine::http;

utils::UtcInstant CallQuoteApi::systemTime() {
  return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

engine::Task<CallQuote> CallQuoteApi::quote(CallQuoteTarget target,
                                            std::optional<engine::CancelToken> cancelToken) {
  http::HttpOptions options;
  options.headers.set("Cache-Control", "no-cache");
  options.sendTimeout = std::chrono::seconds(5);
  options.receiveTimeout = std::chrono::seconds(5);
  // 402 has to pass here, or the client would raise HttpError before the body could be read as a
  // quote.
  options.validateStatus = [](int status) { return status == 200 || status == 402; };
  options.cancelToken = std::move(cancelToken);

  std::string method = "GET";
  std::string path;
  http::RequestBody body;
  if (target.draft()) {
    // The draft's text is our own canonical JSON, so it reads back unless it was never a draft at all.
    engine::BoundedJson<> draft = engine::parseJsonWithin(*target.draft(), utils::kMaxCanonicalJsonDepth + 1);
    if (draft.outcome != engine::JsonParseOutcome::parsed) throw FormatError("Invalid draft quote target");
    method = "POST";
    path = "/me/jobs/quote";
    body = nlohmann::json{{"job", std::move(draft.value)},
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

  const http::HttpResponse answer =
      co_await client_.request(std::move(method), std::move(path), std::move(options), std::move(body));
  if (!answer.isJson() || !answer.json().is_object()) throw FormatError("Missing verified call quote");
  CallQuote quote = CallQuote::fromJson(answer.json(), target, answer.statusCode == 402);
  // Equality counts as expired: with an expiry of 12:00:00, a clock at 12:00:00 already fails.
  if (quote.expiresAt() <= clock_()) throw FormatError("Expired call quote");
  co_return quote;
}

}  // namespace velmora
