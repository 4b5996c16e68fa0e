#ifndef VELMORA_LAUNCHER_GENERATED_PLUGIN_REGISTRANT_H_
#define VELMORA_LAUNCHER_GENERATED_PLUGIN_REGISTRANT_H_

// Registers every native plugin with the engine, once, from the application's first activation.

#include "engine/host/engine_host.h"

G_BEGIN_DECLS

// Hands each plugin, in a fixed order, the registrar of its registration name; every registrar is released
// when its plugin has registered.
void register_plugins(EnginePluginRegistry* registry);

G_END_DECLS

#endif  // VELMORA_LAUNCHER_GENERATED_PLUGIN_REGISTRANT_H_
