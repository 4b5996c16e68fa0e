#pragma once

// The verified status of one billing hold, as the receptionist's result checks read it. The request passes
// the API client's hooks, token and retries; the client and the target are held by the request itself, so a
// caller may let go of both before it runs.
//
//   BillingReservationStatus status = co_await getBillingReservation(api, target, cancel);
//
// The request: GET of the target's path with "Cache-Control: no-cache", send and receive time-outs of 5 s and
// the caller's cancel token (typedRequestOptions). HttpError (an error status, a time-out, the cancellation)
// passes unchanged; an answer other than 200 with a body is FormatError("Missing verified billing status"); a
// body that is no JSON object is JsonTypeError; the snapshot's own rules are those of
// BillingReservationStatus::fromJson.

#include <memory>
#include <optional>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/billing/billing_reservation_status.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"

namespace velmora::receptionist {

inline constexpr const char* kMissingBillingStatus = "Missing verified billing status";

engine::Task<BillingReservationStatus> getBillingReservation(
    std::shared_ptr<ApiClient> api, BillingReservationTarget target,
    std::optional<engine::CancelToken> cancel = std::nullopt);

}  // namespace velmora::receptionist
