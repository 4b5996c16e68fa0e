#pragma once

// ConversationEndpoints: ApiClient's operations on the record of past and live calls, the assistant's tool
// choice and the server-side contacts: one conversation with its live transcript and the ask-AI question,
// the actor names used as filters and recording control of a live call (the feed and its search, and the
// assistant chat, are the conversations feature's own; the usage history the profile's; the call history,
// the rates and text messages the phone tab's; the recording opt-outs the receptionist's). It sends through
// the transport of the ApiClient it is part of (not owned).

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/api/api_transport.h"
#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "engine/async/task.h"

namespace velmora {

class ConversationEndpoints {
 public:
  explicit ConversationEndpoints(ApiTransport& api) : api_(api) {}

  engine::Task<nlohmann::json> getConversation(std::string conversationId);
  // A paid AI answer to `question` about the conversation, under `requestId` as "Idempotency-Key" (a new
  // version-4 UUID without one); the caller passes the same id again when the user retries the question.
  engine::Task<nlohmann::json> askConversation(std::string conversationId, std::string question,
                                               std::optional<std::string> requestId = std::nullopt);
  // The actor names of one kind ("actions", "events", ...); JsonTypeError unless the answer is an array of
  // texts.
  engine::Task<std::vector<std::string>> getActors(std::string kind);
  // Recording control of the live call `callId`; a refusal passes on as the service's HttpError.
  engine::Task<nlohmann::json> triggerRecording(std::string callId);
  engine::Task<nlohmann::json> pauseRecording(std::string callId);
  engine::Task<nlohmann::json> stopRecording(std::string callId);

  // The assistant's tool choice: the objects of "mcp_server_selections" (absent, null or an empty body: none;
  // other elements skipped). JsonTypeError for a body that is not an object or a member that is not a list.
  engine::Task<std::vector<MCPServerSelection>> getAssistantMcpTools();

  // One page of server contacts ("limit" = the page size; "cursor" and "updated_since", in UTC, when given).
  engine::Task<nlohmann::json> getContacts(
      int limit, std::optional<std::string> cursor = std::nullopt,
      std::optional<std::chrono::system_clock::time_point> updatedSince = std::nullopt);
  engine::Task<nlohmann::json> getContact(std::string contactId);
  // "first_name" always; "last_name", the phone (label "mobile") and the e-mail (label "personal") only when
  // not empty. The same body for an update.
  engine::Task<nlohmann::json> createContact(std::optional<std::string> email, std::string firstName,
                                             std::string lastName, std::optional<std::string> phone);
  engine::Task<nlohmann::json> updateContact(std::string contactId, std::optional<std::string> email,
                                             std::string firstName, std::string lastName,
                                             std::optional<std::string> phone);
  engine::Task<nlohmann::json> deleteContact(std::string contactId);

 private:
  ApiTransport& api_;
};

}  // namespace velmora
