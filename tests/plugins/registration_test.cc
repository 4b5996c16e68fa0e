// Every plugin's registration function, called as the launcher calls it: each puts its services into the
// view's platform services table.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "engine/platform/clipboard.h"
#include "engine/platform/command_line_events.h"
#include "engine/platform/drop_target.h"
#include "engine/platform/engine_context.h"
#include "engine/platform/file_selector.h"
#include "engine/platform/local_time_zone.h"
#include "engine/platform/screen_query.h"
#include "engine/platform/secure_store.h"
#include "engine/platform/tray.h"
#include "engine/platform/url_launcher.h"
#include "engine/platform/window_manager.h"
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
#include "plugins/window_manager/window_manager_plugin.h"
#include "tests/support/run_until_done.h"

namespace {

using namespace velmora::engine;

// All eleven registrations run against one view before anything is checked, so the test also shows
// that they can share one services table. The lookups at the end go through a single registrar.
TEST(PluginRegistration, everyPluginProvidesItsServicesToTheView) {
  // The application is never registered or run. It exists so that g_application_get_default() has
  // something to return during the registrations.
  GApplication* application = g_application_new("app.velmora.RegistrationTest", G_APPLICATION_NON_UNIQUE);
  g_application_set_default(application);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  EngineProject* project = engine_project_new();
  EngineView* view = engine_view_new(project);
  g_object_unref(project);
  // The container sinks the view's floating reference, so the window owns the view from here and
  // destroying the window destroys the view with it.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  struct Plugin {
    const char* name;
    void (*registration)(EnginePluginRegistrar*);
  };
  // The first entry is the one whose registrar is kept for the lookups. SqliteLibsPlugin has no
  // service checked below: for it the test only shows that its registration runs alongside the
  // others.
  const Plugin plugins[] = {
      {"FileSelectorPlugin", file_selector_plugin_register_with_registrar},
      {"SecureStoragePlugin", secure_storage_plugin_register_with_registrar},
      {"LocalTimezonePlugin", local_timezone_plugin_register_with_registrar},
      {"GtkIntegrationPlugin", gtk_integration_plugin_register_with_registrar},
      {"EngineContextPlugin", engine_context_plugin_register_with_registrar},
      {"ScreenQueryPlugin", screen_query_plugin_register_with_registrar},
      {"SqliteLibsPlugin", sqlite_libs_plugin_register_with_registrar},
      {"ClipboardPlugin", clipboard_plugin_register_with_registrar},
      {"TrayPlugin", tray_plugin_register_with_registrar},
      {"UrlLauncherPlugin", url_launcher_plugin_register_with_registrar},
      {"WindowManagerPlugin", window_manager_plugin_register_with_registrar},
  };
  EnginePluginRegistrar* kept = nullptr;
  for (const auto& plugin : plugins) {
    EnginePluginRegistrar* registrar =
        engine_plugin_registry_get_registrar_for_plugin(ENGINE_PLUGIN_REGISTRY(view), plugin.name);
    plugin.registration(registrar);
    // The loop drops its own reference to each registrar, so the first one needs an extra
    // reference to outlive the loop. One is enough, because the table belongs to the view and not
    // to a plugin.
    if (!kept) kept = ENGINE_PLUGIN_REGISTRAR(g_object_ref(registrar));
    g_object_unref(registrar);
  }
  PlatformServices& services = servicesOf(kept);
  // EXPECT lets one run report every absent service. ASSERT is used only where the next lines
  // dereference the service.
  EXPECT_TRUE(services.has<platform::FileSelector>());
  EXPECT_TRUE(services.has<platform::SecureStore>());
  EXPECT_TRUE(services.has<platform::LocalTimeZone>());
  EXPECT_TRUE(services.has<platform::CommandLineEvents>());
  EXPECT_TRUE(services.has<platform::ScreenQuery>());
  EXPECT_TRUE(services.has<platform::Clipboard>());
  EXPECT_TRUE(services.has<platform::DropTarget>());
  EXPECT_TRUE(services.has<platform::Tray>());
  EXPECT_TRUE(services.has<platform::UrlLauncher>());
  ASSERT_TRUE(services.has<platform::EngineContext>());
  EXPECT_EQ(services.get<platform::EngineContext>()->packageInfo().applicationId, VELMORA_APP_ID);
  EXPECT_FALSE(services.get<platform::EngineContext>()->packageInfo().version.empty());
  ASSERT_TRUE(services.has<platform::WindowManager>());
  auto windowManager = services.get<platform::WindowManager>();
  // Initialization is a task, so the main loop is run until it has finished; only then is the
  // close flag set and read back.
  velmora::testing::runUntilDone(windowManager->ensureInitialized());
  windowManager->setPreventClose(true);
  EXPECT_TRUE(windowManager->isPreventClose());

  // The registrar goes after the last use of the table reference obtained through it, and before
  // the window that owns the view.
  g_object_unref(kept);
  gtk_widget_destroy(window);
  // GIO keeps the default application as a plain pointer without a reference, so it is cleared
  // before the object is released.
  g_application_set_default(nullptr);
  g_object_unref(application);
}

}  // namespace
