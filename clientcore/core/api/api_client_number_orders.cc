// The number order operations of ApiClient: each goes through a NumberOrderApi made for the one call over the
// client's HTTP client, so the order protocol's requests pass the same hooks as every other request.

#include <optional>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/api/number_order_api.h"

namespace velmora {

engine::Task<std::optional<NumberOrderResult>> ApiClient::getNumberOrderStatus(NumberOrderRequest request) {
  NumberOrderApi orders(*client_);
  co_return co_await orders.status(std::move(request));
}

engine::Task<NumberOrderResult> ApiClient::orderPhoneNumber(NumberOrderRequest request) {
  NumberOrderApi orders(*client_);
  co_return co_await orders.submit(std::move(request));
}

}  // namespace velmora
