#pragma once

// The window manager plugin: provides platform::WindowManager for the toplevel window of the registrar's
// view.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void window_manager_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
