#pragma once

// The program's own files under the user's data and cache folders hold the address book, call history,
// journals, logs and crash records: no other local user may read them, whatever the umask. Folders are
// 0700 and files 0600, and what an earlier version left more open is tightened when the program starts.
//
//   makePrivateFolder(PlatformUtils::applicationSupportDirectory() + "/databases");
//   makePrivateDatabaseFile(path);            // before sqlite3_open_v2 makes it with its own mode
//   tightenPrivateTree(g_get_user_data_dir() + "/" + appId);

#include <string>

namespace velmora::utils {

inline constexpr unsigned kPrivateFolderMode = 0700;
inline constexpr unsigned kPrivateFileMode = 0600;

// Makes `path` and every missing folder above it 0700, and tightens `path` itself when it is wider. False
// when it cannot be made.
bool makePrivateFolder(const std::string& path);

// Makes the database file at `path` 0600 before SQLite opens it: SQLite creates a new file with its own
// default mode, and its rollback journal, write-ahead log and shared-memory files take the mode of the
// database file. Tightens those of them that exist already. Failures are left to the open that follows.
void makePrivateDatabaseFile(const std::string& path);

// Tightens every folder under `root` (itself included) to 0700 at most and every regular file to 0600 at
// most, never following a symbolic link. Nothing happens when `root` does not exist.
void tightenPrivateTree(const std::string& root);

}  // namespace velmora::utils
