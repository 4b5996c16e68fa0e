/*
 * Fetches the status of one billing hold with a GET of the target's path and decodes the body
 * against that same target.
 */
#include "clientcore/core/api/billing_reservation_api.h"

#include <string>
#include <utility>

#include "clientcore/core/api/typed_request_options.h"

namespace velmora {

namespace http = engine::http;

engine::Task<BillingReservationStatus> BillingReservationApi::status(
    BillingReservationTarget target, std::optional<engine::CancelToken> cancel) {
  // The client reference is handed to a static coroutine, so the running request does not depend
  // on this object.
  return request(client_, std::move(target), std::move(cancel));
}

engine::Task<BillingReservationStatus> BillingReservationApi::request(
    http::HttpClient& client, BillingReservationTarget target, std::optional<engine::CancelToken> cancel) {
  const nlohmann::json body = co_await getTypedBody(client, target.path(), std::move(cancel), kMissing);
  co_return BillingReservationStatus::fromJson(body, target);
}

}  // namespace velmora
