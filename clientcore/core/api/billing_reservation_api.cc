#include "clientcore/core/api/billing_reservation_api.h"

#include <utility>

#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

engine::Task<BillingReservationStatus> BillingReservationApi::status(
    BillingReservationTarget target, std::optional<engine::CancelToken> cancel) {
  return request(client_, std::move(target), std::move(cancel));
}

engine::Task<BillingReservationStatus> BillingReservationApi::request(
    http::HttpClient& client, BillingReservationTarget target, std::optional<engine::CancelToken> cancel) {
  http::HttpOptions options;
  options.headers.set("Cache-Control", "no-cache");
  options.sendTimeout = kTimeout;
  options.receiveTimeout = kTimeout;
  options.cancelToken = std::move(cancel);
  const http::HttpResponse response = co_await client.get(target.path(), std::move(options));
  const bool nothing = std::holds_alternative<std::monostate>(response.data) ||
                       (response.isJson() && response.json().is_null());
  if (response.statusCode != 200 || nothing) {
    throw FormatError(kMissing);
  }
  if (!response.isJson() || !response.json().is_object()) throw JsonTypeError("a JSON object");
  co_return BillingReservationStatus::fromJson(response.json(), target);
}

}  // namespace velmora
