/*
 * Sends one GET for a saved preview-call result and turns the answer into a
 * ReceptionistCallResult. The public method only forwards to a static coroutine, which keeps the
 * target until the body and status have been read against it.
 */
#include "clientcore/core/api/receptionist_result_api.h"

#include <string>
#include <utility>

#include "clientcore/core/api/typed_request_options.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

engine::Task<ReceptionistCallResult> ReceptionistResultApi::read(ReceptionistResultTarget target,
                                                                 std::optional<engine::CancelToken> cancel) {
  // The coroutine holds the client reference and its own target, never this object, so a temporary
  // wrapper may be gone before the answer arrives.
  return request(client_, std::move(target), std::move(cancel));
}

engine::Task<ReceptionistCallResult> ReceptionistResultApi::request(
    http::HttpClient& client, ReceptionistResultTarget target, std::optional<engine::CancelToken> cancel) {
  http::HttpOptions options = typedRequestOptions(kTypedRequestTimeout, std::move(cancel));
  // 202 has to pass as well as 200, because fromJson receives the status along with the body.
  options.validateStatus = [](int status) { return status == 200 || status == 202; };
  std::string path = target.path();
  const http::HttpResponse response = co_await client.get(std::move(path), std::move(options));
  const std::optional<nlohmann::json> body = typedResponseBody(response);
  if (!body) throw FormatError(kMissing);
  co_return ReceptionistCallResult::fromJson(*body, target, response.statusCode);
}

}  // namespace velmora
