#pragma once

// The GTK integration plugin: provides platform::CommandLineEvents for the application that owns the
// registrar's window (the command lines and open requests that reach the primary instance).

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void gtk_integration_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
