#pragma once

// What the conversation screen of the route table reads from its page beyond the path parameter: the
// conversation record it opens with.

#include <any>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/router/router_state.h"

namespace velmora {

// The conversation extra passed on when it is a JSON object whose "ConversationId" or "CallSid" is the text
// `id`; otherwise {"ConversationId": id}, so that the screen loads the conversation itself.
nlohmann::json conversationRouteExtra(std::string_view id, const std::any& extra);

}  // namespace velmora
