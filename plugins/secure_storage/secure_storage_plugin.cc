#include "plugins/secure_storage/secure_storage_plugin.h"

#include <memory>

#include "plugins/secure_storage/libsecret_secure_store.h"

void secure_storage_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  velmora::engine::servicesOf(registrar).provide<velmora::engine::platform::SecureStore>(
      std::make_shared<velmora::plugins::LibsecretSecureStore>(VELMORA_APP_ID), "SecureStoragePlugin");
}
