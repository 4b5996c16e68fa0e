#include "plugins/local_timezone/local_timezone_plugin.h"

#include <memory>

#include "plugins/local_timezone/system_local_time_zone.h"

void local_timezone_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::LocalTimeZone>(
      std::make_shared<velmora::plugins::SystemLocalTimeZone>(), "LocalTimezonePlugin");
}
