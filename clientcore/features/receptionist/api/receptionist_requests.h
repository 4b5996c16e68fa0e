#pragma once

// The requests only the receptionist feature sends, on ApiClient's generic operations, each answer read into
// its record: one receptionist read, written, switched, deleted, given a new webhook secret, made from a
// template. Each identifier in a path is one percent-encoded segment. The list of receptionists stays an
// operation of ApiClient (the Build tab reads it too), and so does the list of templates for now.

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/api/api_client.h"
#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "engine/async/task.h"

namespace velmora::receptionist {

// GET "/me/inbound-agents/{id}".
engine::Task<InboundAgent> getInboundAgent(std::shared_ptr<ApiClient> api, std::string agentId);
// GET "/me/inbound-agents/by-did/{number}"; nothing only when the service answers 404 (any other failure,
// and a failure without an answer, is thrown).
engine::Task<std::optional<InboundAgent>> getInboundAgentByDID(std::shared_ptr<ApiClient> api,
                                                               std::string phoneNumber);
// PUT "/me/inbound-agents/{id}" with agent.toUpdateJson(); the receptionist as the service stored it. The
// agent is taken by value: the request starts when it is awaited.
engine::Task<InboundAgent> updateInboundAgent(std::shared_ptr<ApiClient> api, std::string agentId,
                                              InboundAgent agent);
// PATCH "/me/inbound-agents/{id}/enabled" with {"enabled": enabled}; the answer is not read.
engine::Task<void> setInboundAgentEnabled(std::shared_ptr<ApiClient> api, std::string agentId, bool enabled);
// DELETE "/me/inbound-agents/{id}".
engine::Task<void> deleteInboundAgent(std::shared_ptr<ApiClient> api, std::string agentId);
// POST "/me/inbound-agents/{id}/regenerate-webhook-secret"; the new secret, empty when the answer has none
// (JsonTypeError when it is no text).
engine::Task<std::string> regenerateInboundAgentWebhookSecret(std::shared_ptr<ApiClient> api,
                                                              std::string agentId);
// POST "/me/inbound-agent-templates/{id}/clone" with the number and, when given, the business name; the new
// receptionist.
engine::Task<InboundAgent> cloneInboundAgentTemplate(std::shared_ptr<ApiClient> api, std::string templateId,
                                                     std::string businessName, std::string didPhoneE164);

}  // namespace velmora::receptionist
