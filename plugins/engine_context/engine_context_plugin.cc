/*
 * Fills a PackageInfo from the build's VELMORA_APP macros and registers an InstallationContext
 * holding it as the EngineContext service, so these facts are fixed when the program is compiled.
 */
#include "plugins/engine_context/engine_context_plugin.h"

#include <memory>

#include "plugins/engine_context/installation_context.h"

void engine_context_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  velmora::engine::platform::PackageInfo package;
  package.applicationId = VELMORA_APP_ID;
  package.name = VELMORA_APP_NAME;
  package.version = VELMORA_APP_VERSION;
  package.buildNumber = VELMORA_APP_BUILD;
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::EngineContext>(
      std::make_shared<velmora::plugins::InstallationContext>(std::move(package)), "EngineContextPlugin");
}
