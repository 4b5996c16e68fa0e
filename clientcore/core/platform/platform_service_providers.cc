/*
 * Reads the preferences store for callers that can do without one, turning a std::exception from
 * the provider into a logged warning and a null pointer. A store overridden with null comes back
 * without the warning.
 */
#include "clientcore/core/platform/platform_service_providers.h"

#include <exception>
#include <string>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora {

std::shared_ptr<engine::platform::Preferences> preferencesOrNone(engine::Ref& ref, std::string_view what,
                                                                 std::string_view logName) {
  try {
    return ref.read(preferencesProvider);
  } catch (const std::exception& error) {
    devWarn(std::string(what) + " without a preferences store", logName, nullptr, std::string(error.what()));
    return nullptr;
  }
}

}  // namespace velmora
