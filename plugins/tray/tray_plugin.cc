/*
 * Registers one AyatanaTray, named by the application id, as the Tray service that other code
 * looks up.
 */
#include "plugins/tray/tray_plugin.h"

#include <memory>

#include "plugins/tray/ayatana_tray.h"

void tray_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::Tray>(
      std::make_shared<velmora::plugins::AyatanaTray>(VELMORA_APP_ID), "TrayPlugin");
}
