#include "clientcore/core/api/receptionist_result_api.h"

#include <chrono>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/typed_request_options.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

namespace {

// The request holds the client, not the wrapper, so that a wrapper made for one call may go at once.
engine::Task<ReceptionistCallResult> readResult(http::HttpClient& client, ReceptionistResultTarget target,
                                                std::optional<engine::CancelToken> cancelToken) {
  http::HttpOptions options = typedRequestOptions(std::chrono::seconds(5), std::move(cancelToken));
  options.validateStatus = [](int status) { return status == 200 || status == 202; };
  std::string path = target.path();
  const http::HttpResponse response = co_await client.get(std::move(path), std::move(options));
  const std::optional<nlohmann::json> body = typedResponseBody(response);
  if (!body) throw FormatError("Missing original call result");
  co_return ReceptionistCallResult::fromJson(*body, target, response.statusCode);
}

}  // namespace

engine::Task<ReceptionistCallResult> ReceptionistResultApi::read(
    ReceptionistResultTarget target, std::optional<engine::CancelToken> cancelToken) {
  return readResult(client_, std::move(target), std::move(cancelToken));
}

engine::Task<ReceptionistCallResult> ApiClient::getReceptionistCallResult(
    ReceptionistResultTarget target, std::optional<engine::CancelToken> cancelToken) {
  return ReceptionistResultApi(*client_).read(std::move(target), std::move(cancelToken));
}

}  // namespace velmora
