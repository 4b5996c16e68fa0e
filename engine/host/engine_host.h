#pragma once

// The engine host's C interface, used by the launcher (C) and by the native plugins.
//
//   EngineProject   what the host runs: the application library and its entry arguments.
//   EngineView      a GtkWidget that hosts the application's root widget; emits "first-frame" once, after the
//                   application's root has first been drawn; acts as the plugin registry.
//   EnginePluginRegistry      the interface through which plugins are registered (implemented by EngineView).
//   EnginePluginRegistrar     handed to one plugin's registration function: the view, and the platform
//                             services table into which the plugin puts its implementations.
//
// When the view is realized it loads libclientcore.so from lib/ beside the program and calls its entry point
// (see client_context.h) once the plugins have been registered.

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define ENGINE_TYPE_PROJECT (engine_project_get_type())
G_DECLARE_FINAL_TYPE(EngineProject, engine_project, ENGINE, PROJECT, GObject)

EngineProject* engine_project_new(void);
// Copies the NULL-terminated vector; NULL means no arguments.
void engine_project_set_entrypoint_arguments(EngineProject* project, char** arguments);
// A NULL-terminated vector owned by the project; never NULL.
char** engine_project_get_entrypoint_arguments(EngineProject* project);
// Overrides where the application library is looked for (default: lib/libclientcore.so beside the program).
void engine_project_set_client_library_path(EngineProject* project, const char* path);
const char* engine_project_get_client_library_path(EngineProject* project);

#define ENGINE_TYPE_PLUGIN_REGISTRAR (engine_plugin_registrar_get_type())
G_DECLARE_FINAL_TYPE(EnginePluginRegistrar, engine_plugin_registrar, ENGINE, PLUGIN_REGISTRAR, GObject)

#define ENGINE_TYPE_PLUGIN_REGISTRY (engine_plugin_registry_get_type())
G_DECLARE_INTERFACE(EnginePluginRegistry, engine_plugin_registry, ENGINE, PLUGIN_REGISTRY, GObject)

struct _EnginePluginRegistryInterface {
  GTypeInterface g_iface;
  EnginePluginRegistrar* (*get_registrar_for_plugin)(EnginePluginRegistry* registry, const gchar* name);
};

// A new reference that the caller releases with g_object_unref.
EnginePluginRegistrar* engine_plugin_registry_get_registrar_for_plugin(EnginePluginRegistry* registry,
                                                                      const gchar* name);

#define ENGINE_TYPE_VIEW (engine_view_get_type())
G_DECLARE_FINAL_TYPE(EngineView, engine_view, ENGINE, VIEW, GtkBox)

EngineView* engine_view_new(EngineProject* project);
void engine_view_set_background_color(EngineView* view, const GdkRGBA* color);

// The view that a registrar belongs to.
EngineView* engine_plugin_registrar_get_view(EnginePluginRegistrar* registrar);
const gchar* engine_plugin_registrar_get_name(EnginePluginRegistrar* registrar);

G_END_DECLS

#ifdef __cplusplus
#include "engine/platform/platform_services.h"
namespace velmora::engine {
// The services table of the registrar's view: plugins put their implementations here.
PlatformServices& servicesOf(EnginePluginRegistrar* registrar);
}  // namespace velmora::engine
#endif
