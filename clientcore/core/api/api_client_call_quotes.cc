// The call quote operations of ApiClient: the quote of a call target goes through a CallQuoteApi made for the
// one call over the wall clock; the receptionist's activation quote is a plain object that the receptionist
// screen reads as it is.

#include <optional>
#include <string>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/call_quote_api.h"

namespace velmora {

namespace http = engine::http;

engine::Task<CallQuote> ApiClient::getCallQuote(CallQuoteTarget target,
                                                std::optional<engine::CancelToken> cancelToken) {
  CallQuoteApi quotes(*client_, CallQuoteApi::systemTime);
  co_return co_await quotes.quote(std::move(target), std::move(cancelToken));
}

engine::Task<nlohmann::json> ApiClient::getReceptionistActivationQuote(std::string agentId) {
  http::HttpOptions options;
  options.validateStatus = [](int status) { return status == 200 || status == 402; };
  co_return object(co_await send("GET", "/me/inbound-agents/" + segment(agentId) + "/activation-quote", {},
                                 std::move(options)));
}

}  // namespace velmora
