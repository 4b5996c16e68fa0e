#pragma once

// The tray plugin: provides platform::Tray, the application's icon and menu in the desktop's system tray.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void tray_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
