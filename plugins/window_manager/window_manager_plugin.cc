/*
 * Registers a GtkWindowManager with the engine's services, using the registrar's view as the
 * anchor from which the window is found. Without a view it logs a warning and registers nothing.
 */
#include "plugins/window_manager/window_manager_plugin.h"

#include <memory>

#include "plugins/window_manager/gtk_window_manager.h"

void window_manager_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  EngineView* view = engine_plugin_registrar_get_view(registrar);
  if (!view) {
    g_warning("The window manager plugin was registered without a view; there is no window to manage");
    return;
  }
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::WindowManager>(
      std::make_shared<velmora::plugins::GtkWindowManager>(GTK_WIDGET(view)), "WindowManagerPlugin");
}
