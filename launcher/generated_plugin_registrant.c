// The native plugins the program registers, in their fixed order.

#include "launcher/generated_plugin_registrant.h"

#include "plugins/audio_recorder/audio_recorder_plugin.h"
#include "plugins/clipboard/clipboard_plugin.h"
#include "plugins/engine_context/engine_context_plugin.h"
#include "plugins/file_selector/file_selector_plugin.h"
#include "plugins/gtk_integration/gtk_integration_plugin.h"
#include "plugins/local_timezone/local_timezone_plugin.h"
#include "plugins/screen_query/screen_query_plugin.h"
#include "plugins/secure_storage/secure_storage_plugin.h"
#include "plugins/sqlite_libs/sqlite_libs_plugin.h"
#include "plugins/tray/tray_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "plugins/webrtc/webrtc_plugin.h"
#include "plugins/window_manager/window_manager_plugin.h"

// Runs each plugin's registration function against the engine's registry, one after another. The
// list is a sequence of name and function pairs, and a single helper turns each pair into a fetch,
// a call and a release, so no state is kept here between plugins. The launcher calls it during the
// first activation, once the engine view is realized and before that view grabs the focus.
typedef void (*PluginRegistration)(EnginePluginRegistrar* registrar);

// Nothing here checks that the name and the function belong together, so a new entry must pair
// them by hand.
static void register_plugin(EnginePluginRegistry* registry, const char* name,
                            PluginRegistration registration) {
  EnginePluginRegistrar* registrar = engine_plugin_registry_get_registrar_for_plugin(registry, name);
  // The plugin only borrows the registrar: one that needs it after this call must take its own
  // reference, because the one held here is dropped next.
  registration(registrar);
  g_object_unref(registrar);
}

// The application's error reporting opens its native library by name; there is nothing to register for it,
// but it keeps its place in the order.
static void native_error_reporting_register_with_registrar(EnginePluginRegistrar* registrar) {
  (void)registrar;
}

void register_plugins(EnginePluginRegistry* registry) {
  register_plugin(registry, "FileSelectorPlugin", file_selector_plugin_register_with_registrar);
  register_plugin(registry, "SecureStoragePlugin", secure_storage_plugin_register_with_registrar);
  register_plugin(registry, "LocalTimezonePlugin", local_timezone_plugin_register_with_registrar);
  register_plugin(registry, "WebRTCPlugin", webrtc_plugin_register_with_registrar);
  register_plugin(registry, "GtkIntegrationPlugin", gtk_integration_plugin_register_with_registrar);
  register_plugin(registry, "EngineContextPlugin", engine_context_plugin_register_with_registrar);
  register_plugin(registry, "AudioRecorderPlugin", audio_recorder_plugin_register_with_registrar);
  register_plugin(registry, "ScreenQueryPlugin", screen_query_plugin_register_with_registrar);
  // A registrar is still fetched and released under this name; only the callback does nothing with
  // it.
  register_plugin(registry, "NativeErrorReportingPlugin", native_error_reporting_register_with_registrar);
  register_plugin(registry, "SqliteLibsPlugin", sqlite_libs_plugin_register_with_registrar);
  register_plugin(registry, "ClipboardPlugin", clipboard_plugin_register_with_registrar);
  register_plugin(registry, "TrayPlugin", tray_plugin_register_with_registrar);
  register_plugin(registry, "UrlLauncherPlugin", url_launcher_plugin_register_with_registrar);
  register_plugin(registry, "WindowManagerPlugin", window_manager_plugin_register_with_registrar);
}
