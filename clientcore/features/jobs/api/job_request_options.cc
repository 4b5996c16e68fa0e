/*
 * Turns a request id into the HTTP options of a job request, refusing a bad id before any header
 * is set; serverJobIdOptions goes through jobRequestOptions, so both share one check.
 */
#include "clientcore/features/jobs/api/job_request_options.h"

#include <string>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/uuid.h"

namespace velmora::jobs {

bool isJobRequestId(std::string_view requestId) { return utils::isCanonicalUuidV7(requestId); }

engine::http::HttpOptions jobRequestOptions(std::string_view requestId) {
  if (!isJobRequestId(requestId)) {
    throw ArgumentError("request_id", "A stable UUIDv7 is required", std::string(requestId));
  }
  engine::http::HttpOptions options;
  options.headers.set(std::string(kIdempotencyKeyHeader), std::string(requestId));
  return options;
}

engine::http::HttpOptions serverJobIdOptions(std::string_view requestId) {
  engine::http::HttpOptions options = jobRequestOptions(requestId);
  // Added to the finished options, so the idempotency key goes out in this mode too.
  options.headers.set("X-Velmora-Job-Id-Mode", "server");
  return options;
}

}  // namespace velmora::jobs
