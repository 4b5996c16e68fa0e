/*
 * Registers a GioUrlLauncher with its default time limit as the UrlLauncher service that other
 * code looks up.
 */
#include "plugins/url_launcher/url_launcher_plugin.h"

#include <memory>

#include "plugins/url_launcher/gio_url_launcher.h"

void url_launcher_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::UrlLauncher>(
      std::make_shared<velmora::plugins::GioUrlLauncher>(), "UrlLauncherPlugin");
}
