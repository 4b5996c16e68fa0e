#pragma once

// The assistant's tool choice as the service sends and takes it: the member that holds it, and its reading
// from an answer (the reading of the choice and of its change are the same).

#include <vector>

#include "clientcore/core/models/agents/mcp_server_selection.h"
#include "engine/http/http_response.h"

namespace velmora {

inline constexpr const char* kAssistantToolChoiceMember = "mcp_server_selections";

// The selections of the answer's object members, in order; an empty answer or an absent member gives none;
// a member that is no array fails.
std::vector<MCPServerSelection> assistantToolChoiceOf(const engine::http::HttpResponse& response);

}  // namespace velmora
