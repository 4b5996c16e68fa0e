#pragma once

// BillingReservationApi: reads the verified status of one billing hold. Made per call over the API client's
// HTTP client (shared, not owned: the client must outlive the call), so the request passes the client's
// hooks, token and retries; the wrapper may be a temporary (see typed_request_options.h).
//
//   BillingReservationStatus status =
//       co_await BillingReservationApi(api.httpClient()).status(target, cancel);
//
// The request: GET of the target's path with "Cache-Control: no-cache", send and receive time-outs of 5 s and
// the caller's cancel token. HttpError (an error status, a time-out, the cancellation) passes unchanged; an
// answer other than 200 with a body is FormatError("Missing verified billing status"); a body that is no
// JSON object is JsonTypeError; the snapshot's own rules are those of BillingReservationStatus::fromJson.

#include <optional>

#include "clientcore/core/models/billing_reservation_status.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

class BillingReservationApi {
 public:
  static constexpr const char* kMissing = "Missing verified billing status";

  explicit BillingReservationApi(engine::http::HttpClient& client) : client_(client) {}

  engine::Task<BillingReservationStatus> status(BillingReservationTarget target,
                                                std::optional<engine::CancelToken> cancel = std::nullopt);

 private:
  static engine::Task<BillingReservationStatus> request(engine::http::HttpClient& client,
                                                        BillingReservationTarget target,
                                                        std::optional<engine::CancelToken> cancel);

  engine::http::HttpClient& client_;
};

}  // namespace velmora
