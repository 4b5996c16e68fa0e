/*
 * Copies a change-options answer member by member, turning a missing group into an empty text; the
 * platform argument is ignored, so nothing is filtered by it.
 */
#include "clientcore/core/models/billing/change_options.h"

#include "clientcore/core/models/billing/lenient_json.h"

namespace velmora {

ChangeOptions ChangeOptions::fromJson(const nlohmann::json& object, PlanChangePlatform) {
  return ChangeOptions{lenient_json::text(object, "group").value_or(""),
                       lenient_json::integer(object, "options_version"),
                       lenient_json::object(object, "current"), lenient_json::objectList(object, "options")};
}

}  // namespace velmora
