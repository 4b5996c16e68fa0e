/*
 * Compares the request id with the one an answer carries, in its header or in its JSON body, and
 * throws on a mismatch, so a caller goes on only with its own answer.
 */
#include "clientcore/core/api/greeting_request_identity.h"

#include "clientcore/core/api/funded_request_options.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

void verifyGreetingMutationIdentity(const engine::http::Headers& headers, std::string_view requestId) {
  // A key given twice is unverified, whichever of the two is the request's.
  const auto key = headers.getOnly(kIdempotencyKeyHeader);
  if (!key || *key != requestId) throw FormatError("Greeting response identity could not be verified.");
}

// Returns the argument itself and not a copy, so the answer must outlive every use of the result.
const nlohmann::json& verifyGreetingRequestIdentity(const nlohmann::json& answer,
                                                    std::string_view requestId) {
  if (answer.is_object()) {
    const auto found = answer.find("request_id");
    if (found != answer.end() && found->is_string() && found->get_ref<const std::string&>() == requestId) {
      return answer;
    }
  }
  throw FormatError("Greeting result identity could not be verified.");
}

}  // namespace velmora
