#pragma once

// What the screens of the route table read from their pages beyond a plain path parameter: the profile's tab
// and number purchase, and the conversation record the conversation screen opens with.

#include <any>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/router/router_state.h"

namespace velmora {

struct ProfileRouteArgs {
  // 0 to 3.
  int tab = 0;
  // Only for the numbers tab (2).
  std::optional<std::string> purchaseId;

  bool operator==(const ProfileRouteArgs&) const = default;
};

// "?tab" as a decimal number from 0 to 3, anything else (missing, unparsable, out of range) 0; "?purchase_id"
// kept only for tab 2.
ProfileRouteArgs profileRouteArgs(const engine::RouterState& state);

// The conversation extra passed on when it is a JSON object whose "ConversationId" or "CallSid" is the text
// `id`; otherwise {"ConversationId": id}, so that the screen loads the conversation itself.
nlohmann::json conversationRouteExtra(std::string_view id, const std::any& extra);

}  // namespace velmora
