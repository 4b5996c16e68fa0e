#pragma once

// deviceIdManagerProvider: the one DeviceIdManager of the process. The start-up makes it before anything
// asks for the id (it stands on the keyring the platform provided) and overrides this provider with it;
// there is no default, so reading it unwired fails with std::logic_error.

#include <memory>
#include <stdexcept>

#include "clientcore/core/auth/device_id_manager.h"
#include "engine/state/provider.h"

namespace velmora {

inline const engine::Provider<std::shared_ptr<DeviceIdManager>> deviceIdManagerProvider{
    "deviceIdManagerProvider", [](engine::Ref&) -> std::shared_ptr<DeviceIdManager> {
      throw std::logic_error("deviceIdManagerProvider is provided by the start-up");
    }};

}  // namespace velmora
