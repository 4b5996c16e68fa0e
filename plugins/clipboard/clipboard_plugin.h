#pragma once

// The clipboard and drag-and-drop plugin: provides platform::Clipboard (the desktop clipboard) and
// platform::DropTarget (text and files dropped onto the registrar's view).

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

void clipboard_plugin_register_with_registrar(EnginePluginRegistrar* registrar);

G_END_DECLS
