/*
 * Hands a billing reservation lookup to a BillingReservationApi built over the client's HTTP
 * client and returns its task directly.
 */
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/billing_reservation_api.h"

namespace velmora {

engine::Task<BillingReservationStatus> ApiClient::getBillingReservation(
    BillingReservationTarget target, std::optional<engine::CancelToken> cancel) {
  return BillingReservationApi(httpClient()).status(std::move(target), std::move(cancel));
}

}  // namespace velmora
