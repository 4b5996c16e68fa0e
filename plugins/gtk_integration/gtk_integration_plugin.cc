#include "plugins/gtk_integration/gtk_integration_plugin.h"

#include <memory>

#include "plugins/gtk_integration/application_command_line_events.h"

void gtk_integration_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  GApplication* application = nullptr;
  if (EngineView* view = engine_plugin_registrar_get_view(registrar)) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(top)) application = G_APPLICATION(gtk_window_get_application(GTK_WINDOW(top)));
  }
  if (!application) application = g_application_get_default();
  if (!application) {
    g_warning("The GTK integration plugin found no application; later command lines will not reach the app");
    return;
  }
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::CommandLineEvents>(
      std::make_shared<velmora::plugins::ApplicationCommandLineEvents>(application), "GtkIntegrationPlugin");
}
