#pragma once

// SqliteLibrary: the system's SQLite, which the application's stores open through the sqlite3 C interface.
// On Debian the library is the system's libsqlite3, linked here; this only makes sure it is loaded and
// usable.

#include <string>

namespace velmora::plugins {

class SqliteLibrary {
 public:
  // The version of the loaded library ("3.40.1").
  static std::string version();
  // Initializes the library; false (and a warning) when it cannot be used, or when the loaded library is
  // older than the one the program was built against.
  static bool ensureLoaded();
};

}  // namespace velmora::plugins
