/*
 * Checks the folders and package details that an InstallationContext hands out, and that
 * SqliteLibrary loads a working SQLite. Both tests touch the real file system and the real
 * library.
 */
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "plugins/engine_context/installation_context.h"
#include "plugins/sqlite_libs/sqlite_library.h"

namespace velmora::plugins {
namespace {

TEST(InstallationContext, theApplicationFolderIsCreatedPrivateUnderTheDataFolder) {
  engine::platform::PackageInfo package{"app.velmora.ContextTest", "Velmora", "1.2.3", "45"};
  InstallationContext context(package);
  const std::string folder = context.applicationSupportDirectory();
  EXPECT_EQ(folder, std::string(g_get_user_data_dir()) + "/app.velmora.ContextTest");
  GStatBuf info;
  ASSERT_EQ(g_stat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask drops the file type bits and keeps the permissions, so the folder must be open to its
  // owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(context.applicationSupportDirectory(), folder) << "a second call finds the folder";
  EXPECT_TRUE(g_file_test(context.temporaryDirectory().c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_EQ(context.packageInfo().version, "1.2.3");
  EXPECT_EQ(context.packageInfo().buildNumber, "45");
}

TEST(SqliteLibrary, theSystemLibraryIsLoadedAndOpensADatabase) {
  ASSERT_TRUE(SqliteLibrary::ensureLoaded());
  // Compares against the SQLite this test calls directly, so a loaded copy with another version
  // would show up here.
  EXPECT_EQ(SqliteLibrary::version(), sqlite3_libversion());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_close(db);
}

}  // namespace
}  // namespace velmora::plugins
