#pragma once

// The secure storage plugin: provides platform::SecureStore on the desktop keyring (libsecret), under a
// schema named after the application id.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void secure_storage_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
