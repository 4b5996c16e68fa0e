#include "plugins/screen_query/screen_query_plugin.h"

#include <memory>

#include "plugins/screen_query/gdk_screen_query.h"

void screen_query_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::ScreenQuery>(
      std::make_shared<velmora::plugins::GdkScreenQuery>(), "ScreenQueryPlugin");
}
