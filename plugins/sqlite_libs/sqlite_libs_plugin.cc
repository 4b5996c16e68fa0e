/*
 * Checks at registration that SQLite can be used, logs its version if so, and registers no
 * service.
 */
#include "plugins/sqlite_libs/sqlite_libs_plugin.h"

#include "plugins/sqlite_libs/sqlite_library.h"

void sqlite_libs_plugin_register_with_registrar(EnginePluginRegistrar* registrar) {
  (void)registrar;
  if (velmora::plugins::SqliteLibrary::ensureLoaded()) {
    g_debug("SQLite %s loaded", velmora::plugins::SqliteLibrary::version().c_str());
  }
}
