// The list of native plugins the program registers. Each plugin library is linked only once the build has it
// (launcher/CMakeLists.txt defines VELMORA_HAS_PLUGIN_<NAME> for every linked one), so the program builds and
// runs with whatever subset of plugins exists and takes up each new one without a change here.

#include "launcher/generated_plugin_registrant.h"

#ifdef VELMORA_HAS_PLUGIN_FILE_SELECTOR
#include "plugins/file_selector/file_selector_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_SECURE_STORAGE
#include "plugins/secure_storage/secure_storage_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_LOCAL_TIMEZONE
#include "plugins/local_timezone/local_timezone_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_GTK_INTEGRATION
#include "plugins/gtk_integration/gtk_integration_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_ENGINE_CONTEXT
#include "plugins/engine_context/engine_context_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_SCREEN_QUERY
#include "plugins/screen_query/screen_query_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_SQLITE_LIBS
#include "plugins/sqlite_libs/sqlite_libs_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_CLIPBOARD
#include "plugins/clipboard/clipboard_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_TRAY
#include "plugins/tray/tray_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_URL_LAUNCHER
#include "plugins/url_launcher/url_launcher_plugin.h"
#endif
#ifdef VELMORA_HAS_PLUGIN_WINDOW_MANAGER
#include "plugins/window_manager/window_manager_plugin.h"
#endif

typedef void (*PluginRegistration)(EnginePluginRegistrar* registrar);

static void register_plugin(EnginePluginRegistry* registry, const char* name,
                            PluginRegistration registration) {
  EnginePluginRegistrar* registrar = engine_plugin_registry_get_registrar_for_plugin(registry, name);
  registration(registrar);
  g_object_unref(registrar);
}

// The application's error reporting opens its native library by name; there is nothing to register for it,
// but it keeps its place in the order.
static void native_error_reporting_register_with_registrar(EnginePluginRegistrar* registrar) {
  (void)registrar;
}

void register_plugins(EnginePluginRegistry* registry) {
#ifdef VELMORA_HAS_PLUGIN_FILE_SELECTOR
  register_plugin(registry, "FileSelectorPlugin", file_selector_plugin_register_with_registrar);
#endif
#ifdef VELMORA_HAS_PLUGIN_SECURE_STORAGE
  register_plugin(registry, "SecureStoragePlugin", secure_storage_plugin_register_with_registrar);
#endif
#ifdef VELMORA_HAS_PLUGIN_LOCAL_TIMEZONE
  register_plugin(registry, "LocalTimezonePlugin", local_timezone_plugin_register_with_registrar);
#endif
  // The WebRTC plugin takes its place here; it comes with the softphone.
#ifdef VELMORA_HAS_PLUGIN_GTK_INTEGRATION
  register_plugin(registry, "GtkIntegrationPlugin", gtk_integration_plugin_register_with_registrar);
#endif
#ifdef VELMORA_HAS_PLUGIN_ENGINE_CONTEXT
  register_plugin(registry, "EngineContextPlugin", engine_context_plugin_register_with_registrar);
#endif
  // The audio recorder plugin takes its place here; it comes with the softphone.
#ifdef VELMORA_HAS_PLUGIN_SCREEN_QUERY
  register_plugin(registry, "ScreenQueryPlugin", screen_query_plugin_register_with_registrar);
#endif
  register_plugin(registry, "NativeErrorReportingPlugin", native_error_reporting_register_with_registrar);
#ifdef VELMORA_HAS_PLUGIN_SQLITE_LIBS
  register_plugin(registry, "SqliteLibsPlugin", sqlite_libs_plugin_register_with_registrar);
#endif
#ifdef VELMORA_HAS_PLUGIN_CLIPBOARD
  register_plugin(registry, "ClipboardPlugin", clipboard_plugin_register_with_registrar);
#endif
#ifdef VELMORA_HAS_PLUGIN_TRAY
  register_plugin(registry, "TrayPlugin", tray_plugin_register_with_registrar);
#endif
#ifdef VELMORA_HAS_PLUGIN_URL_LAUNCHER
  register_plugin(registry, "UrlLauncherPlugin", url_launcher_plugin_register_with_registrar);
#endif
#ifdef VELMORA_HAS_PLUGIN_WINDOW_MANAGER
  register_plugin(registry, "WindowManagerPlugin", window_manager_plugin_register_with_registrar);
#endif
}
