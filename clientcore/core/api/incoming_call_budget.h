#pragma once

// fetchIncomingCallBudget: the budget that comes with the offer of an incoming call, read before the call
// engine answers it. The offer must name the call that rings, so that a budget meant for another call is
// never taken for this one.
//
//   std::optional<CallBudget> budget = co_await fetchIncomingCallBudget(api.httpClient(), callId);

#include <optional>
#include <string>

#include "clientcore/core/models/calls/call_budget.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora {

// GET /me/webrtc/calls/{callId}/offer ("Cache-Control: no-cache", send and receive time-outs of 3 s, so
// that a slow service cannot hold a ringing call). Nothing when the offer carries no budget. Throws
// FormatError "Invalid incoming call identity" (before any request) for a call id that is not 1 to 256
// letters, digits, "_", ".", ":" or "-", "Incoming offer identity mismatch" for an answer that is not this
// call's offer, the errors of CallBudget::fromJson, and HttpError from the client.
engine::Task<std::optional<CallBudget>> fetchIncomingCallBudget(engine::http::HttpClient& client,
                                                                std::string callId);

}  // namespace velmora
