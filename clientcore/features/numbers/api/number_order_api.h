#pragma once

// NumberOrderApi: the protocol that places a journaled phone-number order at most once. Before it places an
// order it asks the service whether it knows the order already (a restart may have come between sending and
// reading the answer); every request and every answer it takes carries the request id as "Idempotency-Key"
// and "X-Number-Order-Protocol: prepaid-v1", and a journaled order is only ever sent to the API base URL that
// created it (see journaled_request_options.h).
//
// It holds only the HTTP client of ApiClient (shared, not owned; the client's hooks add the token and the
// retries) and serves one call: a feature's typed requests make one for each order and status check.
//
//   NumberOrderApi orders(api.httpClient());
//   NumberOrderResult result = co_await orders.submit(order.starting());
//
// Failures: FormatError "Original API environment changed" (nothing is sent), "Server number-order contract
// is unavailable" (the answer lacks the protocol header), "Missing original number-order result" (no echoed
// key or no object body), "Unverified original number-order result", "Invalid order status" and
// "Inconsistent number-order acknowledgement"; NumberOrderRejected for a definitive refusal; every other
// HttpError unchanged, since the order's fate is then unknown and the journal keeps it.

#include <optional>

#include "clientcore/core/models/numbers/number_order_request.h"
#include "clientcore/core/models/numbers/number_order_result.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora::numbers {

class NumberOrderApi {
 public:
  // `client` must outlive every call of this object.
  explicit NumberOrderApi(engine::http::HttpClient& client) : client_(client) {}

  // GET "/me/numbers/orders/<request id>" with the query "phone_number": the order as the service knows it,
  // or nothing when it answers 404 "number_order_not_found" (with the protocol header).
  engine::Task<std::optional<NumberOrderResult>> status(NumberOrderRequest request);

  // The order's result. When the service knows the order already, its status answer is the result and
  // nothing is posted; otherwise POST "/me/numbers/order" {"phone_number"}, answered 202 for "pending" and
  // 200 for every other status. Throws NumberOrderRejected for a definitive refusal.
  engine::Task<NumberOrderResult> submit(NumberOrderRequest request);

 private:
  engine::http::HttpClient& client_;
};

}  // namespace velmora::numbers
