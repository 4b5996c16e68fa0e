#pragma once

// AppRuntime: everything the process holds from start to end, made once by the entry point: the platform
// services the plugins provided (with the application's own where a plugin cannot serve), the provider
// container with its desktop overrides, the router, the desktop's links, the start-up sequence and, once the
// start-up runs it, the root screen. Only this file wires services together.

#include <gtk/gtk.h>

namespace velmora::engine {
class ClientContext;
}

namespace velmora {

// Starts the process's application: called once by the entry point, on the main loop.
void startApplication(engine::ClientContext& context);

}  // namespace velmora
