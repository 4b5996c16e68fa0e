#pragma once

// The options of job creation: the request id must be a stable, lower-case version-7 UUID, so that the
// service can order and deduplicate job submissions by it.

#include <string_view>

#include "engine/http/http_options.h"

namespace velmora::jobs {

// True for the 36-character lower-case form with version 7 and the RFC 4122 variant.
bool isJobRequestId(std::string_view requestId);

// Options whose only header is "Idempotency-Key" = the id. Throws ArgumentError ("request_id",
// "A stable UUIDv7 is required") for anything else (an upper-case or version-4 UUID).
engine::http::HttpOptions jobRequestOptions(std::string_view requestId);

// Job creation with a server-chosen job id: jobRequestOptions plus "X-Velmora-Job-Id-Mode: server".
engine::http::HttpOptions serverJobIdOptions(std::string_view requestId);

}  // namespace velmora::jobs
