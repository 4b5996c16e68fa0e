#pragma once

// CallQuoteApi: asks the service for the quote of one call target. Made per call over the API client's HTTP
// client (shared, not owned: the client must outlive the call) and a clock that gives the current time, so
// the request passes the client's hooks, token and retries, and tests decide what "now" is. The wrapper may
// be a temporary (see typed_request_options.h).
//
//   CallQuote quote = co_await CallQuoteApi(api.httpClient(), systemWallClock).quote(target, cancel);
//
// Every request sends "Cache-Control: no-cache", has send and receive time-outs of 5 s and the caller's
// cancel token, and counts only 200 and 402 as answers (any other status is HttpError, after the client's
// hooks). The route follows the target: a draft is POSTed to "/me/jobs/quote", a job target asks
// "/me/jobs/<job>/targets/<target>/quote" (each id one percent-encoded segment), every other target
// "/me/billing/quote" with the service (and, for a phone call, the destination and the caller id).
// The answer: FormatError("Missing verified call quote") without a body, JsonTypeError for a body that is
// no JSON object, the rules of CallQuote::fromJson (402 is an insufficient quote), and
// FormatError("Expired call quote") for a quote whose expiry is not after the clock's now.

#include <chrono>
#include <functional>
#include <optional>

#include "clientcore/core/models/calls/call_quote.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

// The current wall-clock time.
using WallClock = std::function<utils::UtcInstant()>;
utils::UtcInstant systemWallClock();

class CallQuoteApi {
 public:
  static constexpr const char* kMissing = "Missing verified call quote";
  static constexpr const char* kExpired = "Expired call quote";

  CallQuoteApi(engine::http::HttpClient& client, WallClock clock)
      : client_(client), clock_(std::move(clock)) {}

  engine::Task<CallQuote> quote(CallQuoteTarget target,
                                std::optional<engine::CancelToken> cancel = std::nullopt);

 private:
  static engine::Task<CallQuote> request(engine::http::HttpClient& client, WallClock clock,
                                         CallQuoteTarget target, std::optional<engine::CancelToken> cancel);
  engine::http::HttpClient& client_;
  WallClock clock_;
};

}  // namespace velmora
