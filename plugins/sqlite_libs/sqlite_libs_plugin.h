#pragma once

// The SQLite libraries plugin: makes sure the system's SQLite is loaded and usable before the application
// opens its stores. It provides no service.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void sqlite_libs_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
