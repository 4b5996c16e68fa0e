#pragma once

// The engine context plugin: provides platform::EngineContext (package name, version and build number, the
// application's folder and the temporary folder).

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void engine_context_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
