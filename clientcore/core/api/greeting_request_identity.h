#pragma once

// The voicemail greeting requests are answered under the request id that started them; an answer that does
// not carry it is never taken for the request's own.

#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/http/headers.h"

namespace velmora {

// Returns when the answer's one "Idempotency-Key" header equals `requestId` (two of them never do); otherwise
// throws FormatError
// "Greeting response identity could not be verified.".
void verifyGreetingMutationIdentity(const engine::http::Headers& headers, std::string_view requestId);

// `answer` when its "request_id" member is the text `requestId`; otherwise throws FormatError
// "Greeting result identity could not be verified.".
const nlohmann::json& verifyGreetingRequestIdentity(const nlohmann::json& answer, std::string_view requestId);

}  // namespace velmora
