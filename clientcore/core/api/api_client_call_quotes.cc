#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/call_quote_api.h"

namespace velmora {

namespace http = engine::http;

engine::Task<CallQuote> ApiClient::getCallQuote(CallQuoteTarget target,
                                                std::optional<engine::CancelToken> cancel) {
  return CallQuoteApi(httpClient(), systemWallClock).quote(std::move(target), std::move(cancel));
}

engine::Task<nlohmann::json> ApiClient::getReceptionistActivationQuote(std::string agentId) {
  http::HttpOptions options;
  options.validateStatus = [](int status) { return status == 200 || status == 402; };
  const http::HttpResponse response = co_await send(
      "GET", "/me/inbound-agents/" + segment(agentId) + "/activation-quote", {}, std::move(options));
  co_return object(response);
}

}  // namespace velmora
