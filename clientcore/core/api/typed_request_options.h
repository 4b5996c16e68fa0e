#pragma once

// What the typed request wrappers of paid operations share: each reads one verified record, so its request
// must never be answered from a cache, must not hang for the receive time-out of the client, and is
// cancelled with the caller's work.

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/async/cancel_token.h"
#include "engine/http/http_options.h"
#include "engine/http/http_response.h"

namespace velmora {

// "Cache-Control: no-cache", `timeout` for sending and for receiving, and the cancel token.
engine::http::HttpOptions typedRequestOptions(std::chrono::milliseconds timeout,
                                              std::optional<engine::CancelToken> cancelToken);

// The body of an answer: its JSON, or its text as a JSON string when it is not JSON; nothing for an empty
// body or a JSON null.
std::optional<nlohmann::json> typedResponseBody(const engine::http::HttpResponse& response);

}  // namespace velmora
