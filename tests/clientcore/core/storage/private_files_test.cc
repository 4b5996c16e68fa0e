// The program's own files on a real folder under the usual umask (022): every folder a store makes is 0700
// and every file 0600, the database's journal files included, and what an earlier version left 0755 or
// 0644 is tightened when the program starts.

#include "clientcore/core/utils/private_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "clientcore/core/logging/log_database.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "tests/clientcore/core/storage/record_storage_fixture.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using testing::runUntilDone;

// The permission bits of `path` (its own, a link is not followed); -1 when it does not exist.
int modeOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

void writeFile(const std::string& path, int mode) {
  std::ofstream(path) << "old";
  ::chmod(path.c_str(), static_cast<mode_t>(mode));
}

class PrivateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = ::umask(022); }
  void TearDown() override { ::umask(previous_); }

  std::string root = testing::makeTempDir("private");

 private:
  mode_t previous_ = 0;
};

TEST_F(PrivateFilesTest, everyStoreMakesItsFoldersAndFilesPrivate) {
  struct Store {
    const char* name;
    // Opens the store in `folder`, writes to it and leaves it open while the modes are read.
    std::function<std::function<void()>(const std::string& folder)> open;
    std::vector<std::string> files;  // relative to the folder
  };
  const std::vector<Store> stores{
      {"a record store (the contacts cache, the journals)",
       [](const std::string& folder) -> std::function<void()> {
         auto storage = std::make_shared<SQLiteRecordStorage>(
             "contacts_cache.db", SQLiteRecordStorage::Options{.directory = folder});
         recordtest::writeRecord(*storage, "U-1", "{\"name\":\"Ada\"}");
         return [storage] {};
       },
       {"contacts_cache.db", "contacts_cache.db-wal", "contacts_cache.db-shm"}},
      {"the log database",
       [](const std::string& folder) -> std::function<void()> {
         auto database = std::make_shared<LogDatabase>(folder);
         runUntilDone(database->init());
         return [database] {};
       },
       {std::string(LogDatabase::kFileName)}},
  };
  for (const Store& store : stores) {
    SCOPED_TRACE(store.name);
    const std::string folder = root + "/" + std::to_string(&store - stores.data()) + "/data/databases";
    const std::function<void()> kept = store.open(folder);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(root + "/" + std::to_string(&store - stores.data()) + "/data"), 0700)
        << "a folder made on the way is open to others";
    for (const std::string& file : store.files) EXPECT_EQ(modeOf(folder + "/" + file), 0600) << file;
  }
}

// The files of an earlier version: a store reopened tightens its files, and the start tightens everything
// under the program's folders, without following a link out of them.
TEST_F(PrivateFilesTest, whatAnEarlierVersionLeftOpenIsTightened) {
  const std::string data = root + "/app";
  ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((data + "/crash").c_str(), 0755), 0);
  writeFile(data + "/number_orders.db", 0644);
  writeFile(data + "/number_orders.db-wal", 0644);
  writeFile(data + "/crash/last_crash.json", 0644);
  writeFile(data + "/device_id", 0600);
  const std::string outside = root + "/elsewhere";
  writeFile(outside, 0644);
  ASSERT_EQ(::symlink(outside.c_str(), (data + "/link").c_str()), 0);

  utils::tightenPrivateTree(data);
  EXPECT_EQ(modeOf(data), 0700);
  EXPECT_EQ(modeOf(data + "/crash"), 0700);
  EXPECT_EQ(modeOf(data + "/number_orders.db"), 0600);
  EXPECT_EQ(modeOf(data + "/number_orders.db-wal"), 0600);
  EXPECT_EQ(modeOf(data + "/crash/last_crash.json"), 0600);
  EXPECT_EQ(modeOf(data + "/device_id"), 0600);
  EXPECT_EQ(modeOf(outside), 0644) << "a link was followed out of the folder";
  utils::tightenPrivateTree(root + "/missing");  // nothing there, nothing happens

  // A store opened over an old 0644 file and folder tightens both, the journal files too.
  const std::string old = root + "/old";
  ASSERT_EQ(::mkdir(old.c_str(), 0755), 0);
  writeFile(old + "/contacts_cache.db", 0644);
  ::truncate((old + "/contacts_cache.db").c_str(), 0);
  auto storage = std::make_shared<SQLiteRecordStorage>("contacts_cache.db",
                                                       SQLiteRecordStorage::Options{.directory = old});
  recordtest::writeRecord(*storage, "U-1", "{}");
  EXPECT_EQ(modeOf(old), 0700);
  EXPECT_EQ(modeOf(old + "/contacts_cache.db"), 0600);
  EXPECT_EQ(modeOf(old + "/contacts_cache.db-wal"), 0600);
  EXPECT_EQ(modeOf(old + "/contacts_cache.db-shm"), 0600);
}

}  // namespace
}  // namespace velmora
