#pragma once

// Creation of registrars, for the engine view only.

#include <memory>

#include "engine/host/engine_host.h"
#include "engine/platform/platform_services.h"

namespace velmora::engine::detail {

// A new registrar named `name` for `view`, sharing the view's services table.
EnginePluginRegistrar* newPluginRegistrar(EngineView* view, std::shared_ptr<PlatformServices> services,
                                          const char* name);

}  // namespace velmora::engine::detail
