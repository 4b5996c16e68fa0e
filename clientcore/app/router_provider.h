#pragma once

// routerProvider: the app's one router, for the shell's own handlers that navigate outside a screen (the live
// events that end a session). Nothing below the app reads it: the services publish what moves the user and
// the shell routes it. The start-up builds the router from the route table and overrides this provider with
// it; there is no default, so reading it unwired fails with std::logic_error.

#include <memory>
#include <stdexcept>

#include "engine/router/router.h"
#include "engine/state/provider.h"

namespace velmora {

inline const engine::Provider<std::shared_ptr<engine::Router>> routerProvider{
    "routerProvider", [](engine::Ref&) -> std::shared_ptr<engine::Router> {
      throw std::logic_error("routerProvider is provided by the start-up");
    }};

}  // namespace velmora
