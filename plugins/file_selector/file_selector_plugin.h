#pragma once

// The file selector plugin: provides platform::FileSelector, the desktop's open and save dialogs, modal for
// the registrar's window.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void file_selector_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
