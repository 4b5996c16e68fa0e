// EnginePluginRegistry: the interface through which the launcher hands each native plugin its registrar. The
// engine view implements it; the registry decides what a registrar gives access to.

#include "engine/host/engine_host.h"

G_DEFINE_INTERFACE(EnginePluginRegistry, engine_plugin_registry, G_TYPE_OBJECT)

static void engine_plugin_registry_default_init(EnginePluginRegistryInterface*) {}

EnginePluginRegistrar* engine_plugin_registry_get_registrar_for_plugin(EnginePluginRegistry* registry,
                                                                       const gchar* name) {
  g_return_val_if_fail(ENGINE_IS_PLUGIN_REGISTRY(registry), nullptr);
  g_return_val_if_fail(name != nullptr, nullptr);
  EnginePluginRegistryInterface* iface = ENGINE_PLUGIN_REGISTRY_GET_IFACE(registry);
  g_return_val_if_fail(iface->get_registrar_for_plugin != nullptr, nullptr);
  return iface->get_registrar_for_plugin(registry, name);
}
