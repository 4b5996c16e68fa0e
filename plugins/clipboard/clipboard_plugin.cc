/*
 * Registers the clipboard service, and a drop target too when the registrar has a view.
 */
#include "plugins/clipboard/clipboard_plugin.h"

#include <memory>

#include "plugins/clipboard/gtk_clipboard_service.h"
#include "plugins/clipboard/gtk_drop_target.h"

void clipboard_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  auto& services = velmora::engine::servicesOf(registrar);
  services.provide<velmora::engine::platform::Clipboard>(
      std::make_shared<velmora::plugins::GtkClipboardService>(), "ClipboardPlugin");
  // Drops need a widget to land on; without a view, this plugin provides the clipboard alone.
  if (EngineView* view = engine_plugin_registrar_get_view(registrar)) {
    services.provide<velmora::engine::platform::DropTarget>(
        std::make_shared<velmora::plugins::GtkDropTarget>(GTK_WIDGET(view)), "ClipboardPlugin");
  }
}
