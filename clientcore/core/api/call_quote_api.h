#pragma once

// CallQuoteApi: asks the service for the quote of one call target and hands back only a verified quote that
// has not expired. It is made per call over the API client's HTTP client (with all its hooks) and a clock of
// the wall time; it keeps nothing, caches nothing and retries nothing.
//
//   CallQuoteApi quotes(api.httpClient(), wallClock);
//   CallQuote quote = co_await quotes.quote(target, cancel);
//
// Every request sends "Cache-Control: no-cache", gives up after 5 s of sending or 5 s of waiting for the
// answer, stops with the caller's cancel token, and takes only the statuses 200 and 402 as answers (402:
// the quote says the user's credits are not enough); any other status is the client's HttpError.
// Failures of its own: FormatError "Missing verified call quote" for an answer without an object body and
// "Expired call quote" for a quote whose expiry is not after the clock's time, besides the reading errors of
// CallQuote::fromJson.

#include <functional>
#include <optional>

#include "clientcore/core/models/call_quote.h"
#include "clientcore/core/models/call_quote_target.h"
#include "clientcore/core/utils/utc_instant.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

class CallQuoteApi {
 public:
  using WallClock = std::function<utils::UtcInstant()>;

  // The current wall time, to the microsecond.
  static utils::UtcInstant systemTime();

  // `client` must outlive every call of this object.
  CallQuoteApi(engine::http::HttpClient& client, WallClock clock)
      : client_(client), clock_(std::move(clock)) {}

  // A draft: POST "/me/jobs/quote" {"job": the draft, "target_index"}. A job target: GET
  // "/me/jobs/<job id>/targets/<target id>/quote". Any other target: GET "/me/billing/quote" with the query
  // "service" and, for a phone call, "destination" and "caller_id".
  engine::Task<CallQuote> quote(CallQuoteTarget target, std::optional<engine::CancelToken> cancelToken = {});

 private:
  engine::http::HttpClient& client_;
  WallClock clock_;
};

}  // namespace velmora
