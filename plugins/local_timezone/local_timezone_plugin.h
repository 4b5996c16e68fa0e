#pragma once

// The local time zone plugin: provides platform::LocalTimeZone, the system's zone as an IANA name.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void local_timezone_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
