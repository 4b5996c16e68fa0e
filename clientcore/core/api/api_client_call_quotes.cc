/*
 * Hands a call quote request to a CallQuoteApi given the client's HTTP client and the system wall
 * clock.
 */
#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/call_quote_api.h"

namespace velmora {

engine::Task<CallQuote> ApiClient::getCallQuote(CallQuoteTarget target,
                                                std::optional<engine::CancelToken> cancel) {
  return CallQuoteApi(httpClient(), systemWallClock).quote(std::move(target), std::move(cancel));
}

}  // namespace velmora
