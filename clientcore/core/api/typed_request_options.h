#pragma once

// What the typed request wrappers of paid and provider-side operations share (CallQuoteApi, JobBudgetApi,
// ReceptionistResultApi, the offer request of an incoming call's budget, and the receptionist's reading of a
// billing hold): each reads one verified record, so its request must never be answered from a cache, must
// not hang for the receive time-out of the client, and is cancelled with the caller's work.
//
// A wrapper is made per call over ApiClient::httpClient() and may be a temporary that is gone before its
// request runs, so its operation is no coroutine: it hands the client (by reference; the client outlives
// the call) and its own arguments (by value) to the wrapper's static coroutine `request`, which has no
// wrapper to reach.
//
//   engine::Task<JobBudgetStatus> JobBudgetApi::status(JobBudgetTarget target,
//                                                      std::optional<engine::CancelToken> cancel) {
//     return request(client_, std::move(target), std::move(cancel));
//   }
//   ... co_await JobBudgetApi(api.httpClient()).status(target, cancel);   // the temporary may go at once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/async/cancel_token.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"
#include "engine/http/http_options.h"
#include "engine/http/http_response.h"

namespace velmora {

// The send and receive time-outs of the typed requests (the incoming call budget has its own, shorter one).
inline constexpr std::chrono::seconds kTypedRequestTimeout{5};

// "Cache-Control: no-cache", `timeout` for sending and for receiving, and the cancel token.
engine::http::HttpOptions typedRequestOptions(std::chrono::milliseconds timeout,
                                              std::optional<engine::CancelToken> cancel);

// The body of an answer: its JSON, or its text as a JSON string when it is not JSON (so that the record's
// reader refuses it as a value of the wrong type); nothing for no body, an empty text or a JSON null.
std::optional<nlohmann::json> typedResponseBody(const engine::http::HttpResponse& response);

// GET of `path` with the typed request options of kTypedRequestTimeout: the body of a 200 answer, or
// FormatError(missing) for another success or an answer without a body. `missing` is a text that outlives
// the request (a literal). HttpError passes on.
engine::Task<nlohmann::json> getTypedBody(engine::http::HttpClient& client, std::string path,
                                          std::optional<engine::CancelToken> cancel, const char* missing);

}  // namespace velmora
