/*
 * Builds the options of a journaled request and supplies the checks around it, the environment
 * before sending and the echoed headers and body afterwards, keeping no state and leaving it to
 * callers such as NumberOrderApi to turn a failed answer check into an error.
 */
#include "clientcore/features/numbers/api/journaled_request_options.h"

#include <chrono>
#include <optional>
#include <string>

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora::numbers {

namespace http = engine::http;

http::HttpOptions journaledRequestOptions(std::string_view requestId, std::string_view protocolHeader,
                                          std::string_view protocolVersion) {
  http::HttpOptions options;
  options.headers.set(kIdempotencyKeyHeader, requestId);
  options.headers.set(protocolHeader, protocolVersion);
  options.followRedirects = false;
  options.sendTimeout = std::chrono::seconds(30);
  options.receiveTimeout = std::chrono::seconds(70);
  return options;
}

void requireJournaledEnvironment(const http::HttpClient& client, std::string_view apiBaseUrl,
                                 const char* message) {
  // The text is compared as it stands, so base URLs that differ only in a trailing slash count as
  // two environments.
  if (client.options().baseUrl != apiBaseUrl) throw FormatError(message);
}

bool answerCarries(const http::HttpResponse& response, std::string_view name, std::string_view value) {
  // Two fields of the name (even of one value) are no answer: which of them counts would depend on order.
  const std::optional<std::string> found = response.headers.getOnly(name);
  return found && *found == value;
}

const nlohmann::json* objectBody(const http::HttpResponse& response) {
  // The type is asked before json() is read; the pointer refers to the response's own JSON, so the
  // response must outlive it.
  if (!response.isJson() || !response.json().is_object()) return nullptr;
  return &response.json();
}

}  // namespace velmora::numbers
