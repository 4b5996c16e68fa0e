#pragma once

// What the journaled paid requests (number orders and regulatory submissions) share on the wire. Such a
// request may be sent again after a restart, so it must reach the service environment that journaled it and
// nothing else, and only an answer that names the same request under the same protocol may settle it:
//   - the request carries its id as "Idempotency-Key" and a protocol header naming the protocol version;
//   - redirects are not followed (a redirect could carry the request to another environment);
//   - sending may take 30 s and the answer 70 s, because the service finishes the provider's work first;
//   - an answer counts only when it echoes the protocol header (names compare without regard to case) and,
//     where a result is decoded, the idempotency key.

#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/http/http_client.h"
#include "engine/http/http_options.h"
#include "engine/http/http_response.h"

namespace velmora::numbers {

engine::http::HttpOptions journaledRequestOptions(std::string_view requestId, std::string_view protocolHeader,
                                                  std::string_view protocolVersion);

// Throws FormatError `message` unless the client's base URL is exactly `apiBaseUrl`, the one the request
// was journaled for.
void requireJournaledEnvironment(const engine::http::HttpClient& client, std::string_view apiBaseUrl,
                                 const char* message);

// Whether the answer has the header `name` with exactly `value`.
bool answerCarries(const engine::http::HttpResponse& response, std::string_view name, std::string_view value);

// The body when it is a JSON object; nullptr otherwise (no body, text, another JSON type).
const nlohmann::json* objectBody(const engine::http::HttpResponse& response);

}  // namespace velmora::numbers
