/*
 * Fetches one billing hold's JSON through getTypedBody and turns it into a status together with
 * the target it was asked for.
 */
#include "clientcore/features/receptionist/api/billing_reservation_request.h"

#include <string>
#include <utility>

#include "clientcore/core/api/typed_request_options.h"

namespace velmora::receptionist {

engine::Task<BillingReservationStatus> getBillingReservation(std::shared_ptr<ApiClient> api,
                                                             BillingReservationTarget target,
                                                             std::optional<engine::CancelToken> cancel) {
  // target is read here but not moved, because fromJson below needs it again.
  engine::Task<nlohmann::json> reading =
      getTypedBody(api->httpClient(), target.path(), std::move(cancel), kMissingBillingStatus);
  const nlohmann::json body = co_await std::move(reading);
  co_return BillingReservationStatus::fromJson(body, target);
}

}  // namespace velmora::receptionist
