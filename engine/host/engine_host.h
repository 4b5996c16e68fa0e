#pragma once

// The engine host's C interface, used by the launcher (C) and by the native plugins.
//
//   EngineProject   what the host runs: the application library and its entry arguments.
//   EngineView      a GtkBox that hosts the application's root widget and paints its background colour; acts
//   as
//                   the plugin registry and owns the platform services table that the plugins fill.
//   EnginePluginRegistry      the interface through which plugins are registered (implemented by EngineView).
//   EnginePluginRegistrar     handed to one plugin's registration function: the view, and the platform
//                             services table into which the plugin puts its implementations.
//
// Start of the application: once the view is realized, the view waits for the main loop to come back (so that
// the launcher has registered every plugin in the same activation), then loads the project's application
// library, checks that it was built for this engine's interface version and calls its entry point (see
// client_context.h). A library that cannot be loaded, lacks the entry point or was built for another version
// is logged with the reason and the view shows a plain error text instead; a program that would rather end
// than show that text asks engine_project_check_client_library first.
//
// "first-frame" is emitted once, when the application's first root widget is ready on screen: after the
// root's first draw when the window is already mapped; when the window is still hidden (GTK neither lays out
// nor paints a hidden window), as soon as the root is in place, so that the window's first paint after it is
// shown already contains the root.

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define ENGINE_TYPE_PROJECT (engine_project_get_type())
G_DECLARE_FINAL_TYPE(EngineProject, engine_project, ENGINE, PROJECT, GObject)

// The application library is looked for at the path in the environment variable VELMORA_CLIENT_LIBRARY when
// it is set (a developer setting, for running another build of the application), else at lib/libclientcore.so
// beside the program.
EngineProject* engine_project_new(void);
// Copies the NULL-terminated vector; NULL means no arguments.
void engine_project_set_entrypoint_arguments(EngineProject* project, char** arguments);
// A NULL-terminated vector owned by the project; never NULL.
char** engine_project_get_entrypoint_arguments(EngineProject* project);
// Overrides where the application library is looked for.
void engine_project_set_client_library_path(EngineProject* project, const char* path);
const char* engine_project_get_client_library_path(EngineProject* project);

#define ENGINE_CLIENT_LIBRARY_ERROR (engine_client_library_error_quark())
GQuark engine_client_library_error_quark(void);
typedef enum {
  ENGINE_CLIENT_LIBRARY_ERROR_REFUSED,  // the library cannot be started by this engine
} EngineClientLibraryError;

// Opens the project's application library as a view would and checks that a view can start it: the library
// opens, has the entry point and was built for this engine's interface version. The entry point is not
// called. FALSE with an ENGINE_CLIENT_LIBRARY_ERROR_REFUSED error whose message names the library and says
// why otherwise. A library that passes stays loaded, and the view that starts it later finds it loaded.
gboolean engine_project_check_client_library(EngineProject* project, GError** error);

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

// The view keeps a reference to the project.
EngineView* engine_view_new(EngineProject* project);
EngineProject* engine_view_get_project(EngineView* view);
// The colour painted behind the application's root (opaque black until set).
void engine_view_set_background_color(EngineView* view, const GdkRGBA* color);

// The view that a registrar belongs to; NULL once the view is gone. The registrar does not keep the view
// alive.
EngineView* engine_plugin_registrar_get_view(EnginePluginRegistrar* registrar);
// The registration name that the registrar was asked for.
const gchar* engine_plugin_registrar_get_name(EnginePluginRegistrar* registrar);

G_END_DECLS

#ifdef __cplusplus
#include "engine/platform/platform_services.h"
namespace velmora::engine {
// The services table of the registrar's view: plugins put their implementations here. The registrar keeps the
// table alive, so a plugin that holds its registrar may use it even after the view is gone.
PlatformServices& servicesOf(EnginePluginRegistrar* registrar);
}  // namespace velmora::engine
#endif
