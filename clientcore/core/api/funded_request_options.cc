/*
 * Checks a request id against a narrow ASCII alphabet and turns it into the one header of
 * otherwise default options, making a new id when the caller brings none.
 */
#include "clientcore/core/api/funded_request_options.h"

#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/utils/uuid.h"

namespace velmora {

bool isValidIdempotencyKey(std::string_view key) {
  if (key.empty() || key.size() > 128) return false;
  for (const char c : key) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

engine::http::HttpOptions fundedRequestOptions(std::optional<std::string_view> requestId) {
  const std::string key = requestId ? std::string(*requestId) : utils::uuidV4();
  // A generated UUID passes the same check, so in practice only a caller's id fails here; an empty
  // id throws too and is not replaced by a new one.
  if (!isValidIdempotencyKey(key)) throw ArgumentError("requestId", "Invalid request ID", key);
  engine::http::HttpOptions options;
  options.headers.set(std::string(kIdempotencyKeyHeader), key);
  return options;
}

}  // namespace velmora
