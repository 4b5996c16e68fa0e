#include "clientcore/app/route_arguments.h"

#include "clientcore/core/navigation/app_navigation.h"

namespace velmora {

ProfileRouteArgs profileRouteArgs(const engine::RouterState& state) {
  ProfileRouteArgs args;
  if (const std::optional<std::string> tab = state.queryParameter("tab")) {
    const std::optional<int> number = parseTabNumber(*tab);
    if (number && *number >= 0 && *number <= 3) args.tab = *number;
  }
  if (args.tab == 2) args.purchaseId = state.queryParameter("purchase_id");
  return args;
}

nlohmann::json conversationRouteExtra(std::string_view id, const std::any& extra) {
  if (const auto* record = std::any_cast<nlohmann::json>(&extra); record && record->is_object()) {
    for (const char* key : {"ConversationId", "CallSid"}) {
      const auto found = record->find(key);
      if (found != record->end() && found->is_string() && found->get_ref<const std::string&>() == id) {
        return *record;
      }
    }
  }
  return nlohmann::json{{"ConversationId", std::string(id)}};
}

}  // namespace velmora
