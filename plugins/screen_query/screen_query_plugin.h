#pragma once

// The screen query plugin: provides platform::ScreenQuery, the display's monitors.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void screen_query_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
