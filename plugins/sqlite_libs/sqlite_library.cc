#include "plugins/sqlite_libs/sqlite_library.h"

#include <glib.h>
#include <sqlite3.h>

namespace velmora::plugins {

std::string SqliteLibrary::version() { return sqlite3_libversion(); }

bool SqliteLibrary::ensureLoaded() {
  if (sqlite3_libversion_number() < SQLITE_VERSION_NUMBER) {
    g_warning("The loaded SQLite %s is older than the %s this program was built with", sqlite3_libversion(),
              SQLITE_VERSION);
    return false;
  }
  if (int status = sqlite3_initialize(); status != SQLITE_OK) {
    g_warning("SQLite %s cannot be initialized: %s", sqlite3_libversion(), sqlite3_errstr(status));
    return false;
  }
  return true;
}

}  // namespace velmora::plugins
