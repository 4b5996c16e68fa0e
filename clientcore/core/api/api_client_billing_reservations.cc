#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/billing_reservation_api.h"

namespace velmora {

engine::Task<BillingReservationStatus> ApiClient::getBillingReservation(
    BillingReservationTarget target, std::optional<engine::CancelToken> cancel) {
  // The wrapper lives in this frame for the one call.
  BillingReservationApi reservations(httpClient());
  co_return co_await reservations.status(std::move(target), std::move(cancel));
}

}  // namespace velmora
