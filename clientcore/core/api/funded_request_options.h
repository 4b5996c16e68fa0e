#pragma once

// Request options that carry an "Idempotency-Key" header, for requests that spend credit or start work at a
// provider: the service runs a request with a key it has seen once only, so a caller that may send the same
// request again (the user's retry, a restart resuming a journaled request) passes the same id again.

#include <optional>
#include <string_view>

#include "engine/http/http_options.h"

namespace velmora {

inline constexpr std::string_view kIdempotencyKeyHeader = "Idempotency-Key";

// True for 1 to 128 characters, each an ASCII letter, a digit, ".", "_" or "-".
bool isValidIdempotencyKey(std::string_view key);

// Options whose only header is "Idempotency-Key": the given id, or a new random version-4 UUID without one.
// Throws ArgumentError ("requestId", "Invalid request ID") for an id that is not a valid key.
engine::http::HttpOptions fundedRequestOptions(std::optional<std::string_view> requestId = std::nullopt);

}  // namespace velmora
