/*
 * Chooses between a passed record and a minimal one.
 */
#include "clientcore/app/route_arguments.h"

namespace velmora {

nlohmann::json conversationRouteExtra(std::string_view id, const std::any& extra) {
  // The pointer form of any_cast gives null for an empty or differently typed extra, where the
  // reference form would throw.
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
