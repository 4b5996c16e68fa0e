#pragma once

// The URL launcher plugin: provides platform::UrlLauncher, which opens http, https and mailto links with the
// desktop's default programs and refuses every other URL.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void url_launcher_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
