/*
 * Sends plain GETs through the shared transport and passes each answer to ApiTransport::object,
 * leaving the lists inside for the caller to read. The preview-call result takes another way: a
 * ReceptionistResultApi over the transport's HTTP client returns it as a typed record.
 */
#include "clientcore/core/api/integration_endpoints.h"

#include <string>
#include <utility>

#include "clientcore/core/api/receptionist_result_api.h"
#include "clientcore/core/errors/contract_errors.h"

namespace velmora {

namespace http = engine::http;

// --- Receptionist agents --------------------------------------------------------------------------------

engine::Task<nlohmann::json> IntegrationEndpoints::listInboundAgents() {
  // The coroutine reads api_ through this object, which therefore has to outlive the task.
  co_return ApiTransport::object(co_await api_.send("GET", "/me/inbound-agents"));
}

// --- MCP servers, catalogue and tools ---------------------------------------------------------------------

engine::Task<nlohmann::json> IntegrationEndpoints::getMcpTools() {
  co_return ApiTransport::object(co_await api_.send("GET", "/me/mcp-tools"));
}

// --- API keys and OAuth grants ----------------------------------------------------------------------------

engine::Task<nlohmann::json> IntegrationEndpoints::listAPIKeys() {
  co_return ApiTransport::object(co_await api_.send("GET", "/auth/api-keys"));
}

engine::Task<nlohmann::json> IntegrationEndpoints::listOAuthGrants() {
  co_return ApiTransport::object(co_await api_.send("GET", "/auth/oauth-grants"));
}

engine::Task<ReceptionistCallResult> IntegrationEndpoints::getReceptionistCallResult(
    ReceptionistResultTarget target, std::optional<engine::CancelToken> cancel) {
  // Hands on the task of read without being a coroutine itself. The ReceptionistResultApi is a
  // temporary that is gone when this returns, so the task may depend on the client but not on that
  // object.
  return ReceptionistResultApi(api_.httpClient()).read(std::move(target), std::move(cancel));
}

}  // namespace velmora
