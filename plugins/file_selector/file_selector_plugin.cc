/*
 * Registers a GtkFileSelector on the registrar's view; without a view it is still provided, but is
 * given a null widget.
 */
#include "plugins/file_selector/file_selector_plugin.h"

#include <memory>

#include "plugins/file_selector/gtk_file_selector.h"

void file_selector_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  EngineView* view = engine_plugin_registrar_get_view(registrar);
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::FileSelector>(
      std::make_shared<velmora::plugins::GtkFileSelector>(view ? GTK_WIDGET(view) : nullptr),
      "FileSelectorPlugin");
}
