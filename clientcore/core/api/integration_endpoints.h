#pragma once

// IntegrationEndpoints: ApiClient's operations for the receptionist agents and the account's links to
// outside services: the list of receptionist agents and the saved result of a preview call, the MCP tools,
// and the lists of API keys and OAuth grants (the integrations' own requests and the settings of the
// Google, Outlook and Notion integrations are the integrations feature's: features/integrations/api; the
// receptionists' own, their templates among them, are the receptionist feature's: features/receptionist/api).
// It sends through the transport of the ApiClient it is part of (not owned).

#include <nlohmann/json.hpp>
#include <optional>

#include "clientcore/core/api/api_transport.h"
#include "clientcore/core/models/agents/receptionist_call_result.h"
#include "engine/async/cancel_token.h"
#include "engine/async/task.h"

namespace velmora {

class IntegrationEndpoints {
 public:
  explicit IntegrationEndpoints(ApiTransport& api) : api_(api) {}

  // The object whose "agents" array lists the user's receptionist agents.
  engine::Task<nlohmann::json> listInboundAgents();
  // The saved result of a receptionist preview call: delegates to ReceptionistResultApi::read (5 s
  // time-outs, no cache, the caller's cancel token).
  engine::Task<ReceptionistCallResult> getReceptionistCallResult(
      ReceptionistResultTarget target, std::optional<engine::CancelToken> cancel = std::nullopt);

  // Every tool the user's MCP servers offer.
  engine::Task<nlohmann::json> getMcpTools();

  // The object whose "keys" array lists the user's API keys.
  engine::Task<nlohmann::json> listAPIKeys();
  // The object whose "grants" array lists the OAuth grants given to outside applications.
  engine::Task<nlohmann::json> listOAuthGrants();

 private:
  ApiTransport& api_;
};

}  // namespace velmora
