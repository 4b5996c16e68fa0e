/*
 * Both operations finish without awaiting anything and answer false.
 */
#include "clientcore/core/platform/launch_at_login_service.h"

namespace velmora {

engine::Task<bool> LaunchAtLoginService::enable() { co_return false; }

engine::Task<bool> LaunchAtLoginService::disable() { co_return false; }

}  // namespace velmora
