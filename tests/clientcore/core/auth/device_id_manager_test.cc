// DeviceIdManager over the in-memory keyring fake: the keyring that fails, comes back, or only reads.
#include "clientcore/core/auth/device_id_manager.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "clientcore/core/utils/uuid.h"
#include "tests/support/platform_fakes/memory_secure_store.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using testing::runUntilDone;

// A restart is played by a second DeviceIdManager on the same store and file, since only those two
// outlast a manager. The "velmora" folder in the path is not created here, so the manager has to
// make it before it can write the file.
class DeviceIdTest : public ::testing::Test {
 protected:
  std::string idOf(DeviceIdManager& manager) { return runUntilDone(manager.getOrCreateDeviceId()); }
  // A missing file and an empty one both give "", so a test that cares about the difference must
  // check for the file itself. GLib allocates the text, which is why it is copied and then freed
  // with g_free.
  std::string fileContent() {
    gchar* text = nullptr;
    if (!g_file_get_contents(file.c_str(), &text, nullptr, nullptr)) return "";
    std::string out = text;
    g_free(text);
    return out;
  }
  testing::MemorySecureStore store;
  std::string file = testing::makeTempDir("device") + "/velmora/device_id";
};

TEST_F(DeviceIdTest, createdOnceAndKeptAcrossRestarts) {
  std::string first;
  {
    // The inner scope ends the first manager before the second one starts, so the id can only come
    // from what was stored.
    DeviceIdManager manager(store, file);
    first = idOf(manager);
    EXPECT_TRUE(utils::isCanonicalUuidV4(first)) << first;
    EXPECT_EQ(idOf(manager), first);
    EXPECT_FALSE(manager.isFallback());
  }
  EXPECT_EQ(store.entries().at("velmora_device_id"), first);
  DeviceIdManager restarted(store, file);
  EXPECT_EQ(idOf(restarted), first);
}

TEST_F(DeviceIdTest, withoutAKeyringTheIdIsKeptInAPrivateFileAcrossRestarts) {
  store.failWith("no keyring");
  std::string first;
  {
    DeviceIdManager manager(store, file);
    first = idOf(manager);
    EXPECT_TRUE(manager.isFallback());
    EXPECT_EQ(idOf(manager), first);
  }
  EXPECT_EQ(fileContent(), first + "\n");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mask strips the file type bits from st_mode and leaves the permissions. 0600 lets only the
  // owner read and write the file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  DeviceIdManager restarted(store, file);
  EXPECT_EQ(idOf(restarted), first);
}

TEST_F(DeviceIdTest, keyringThatComesBackTakesOverTheSameId) {
  store.failWith("no keyring");
  DeviceIdManager manager(store, file);
  const std::string fallback = idOf(manager);
  store.failWith(std::nullopt);
  // The same manager is asked again, so it must retry the keyring while it is on the fallback and
  // not simply repeat its remembered id. The retry stores that same id, because a new one would
  // turn this desktop into another device.
  EXPECT_EQ(idOf(manager), fallback);
  EXPECT_FALSE(manager.isFallback());
  EXPECT_EQ(store.entries().at("velmora_device_id"), fallback);
}

TEST_F(DeviceIdTest, fileIdMovesIntoAnEmptyKeyringAtTheNextStart) {
  {
    store.failWith("no keyring");
    DeviceIdManager manager(store, file);
    (void)idOf(manager);
  }
  // A canonical UUID has 32 hex digits and 4 hyphens, 36 characters in all, so this cuts off the
  // newline that ends the file.
  const std::string kept = fileContent().substr(0, 36);
  store.failWith(std::nullopt);
  DeviceIdManager restarted(store, file);
  EXPECT_EQ(idOf(restarted), kept);
  EXPECT_EQ(store.entries().at("velmora_device_id"), kept);
}

TEST_F(DeviceIdTest, keyringIdWinsAndIsMirroredIntoTheFile) {
  runUntilDone(store.write("velmora_device_id", "6f1c2d3e-4b5a-4c6d-8e7f-0a1b2c3d4e5f"));
  DeviceIdManager manager(store, file);
  // The first call has to copy the keyring's id into the file as well. Without that copy, the last
  // launch below would find neither source and make up a new id.
  EXPECT_EQ(idOf(manager), "6f1c2d3e-4b5a-4c6d-8e7f-0a1b2c3d4e5f");
  EXPECT_EQ(fileContent(), "6f1c2d3e-4b5a-4c6d-8e7f-0a1b2c3d4e5f\n");
  // A later launch without the keyring is still the same device.
  store.failWith("gone");
  DeviceIdManager restarted(store, file);
  EXPECT_EQ(idOf(restarted), "6f1c2d3e-4b5a-4c6d-8e7f-0a1b2c3d4e5f");
}

TEST_F(DeviceIdTest, damagedFileIsReplacedByANewId) {
  // g_file_set_contents does not create folders, so the test makes the parent first.
  // g_path_get_dirname returns a new string that has to be freed.
  gchar* folder = g_path_get_dirname(file.c_str());
  g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  // The third entry is a well-formed UUID in upper case: only the lower-case form counts as
  // canonical, so it is replaced as well. The last one is far longer than an id.
  const std::vector<std::string> junks = {"", "not-an-id", "6F1C2D3E-4B5A-4C6D-8E7F-0A1B2C3D4E5F",
                                          std::string(5000, 'a')};
  for (const std::string& junk : junks) {
    ASSERT_TRUE(g_file_set_contents(file.c_str(), junk.data(), static_cast<gssize>(junk.size()), nullptr));
    // Each pass has its own failing keyring and overwrites the file, so neither source can hand on
    // the id made in the pass before.
    testing::MemorySecureStore absent;
    absent.failWith("no keyring");
    DeviceIdManager manager(absent, file);
    const std::string id = idOf(manager);
    EXPECT_TRUE(utils::isCanonicalUuidV4(id)) << junk;
    EXPECT_NE(id, junk);
    EXPECT_EQ(fileContent(), id + "\n");
  }
}

TEST_F(DeviceIdTest, neitherKeyringNorFileLeavesOneIdForTheRun) {
  store.failWith("no keyring");
  // No folder can be created under /proc, so the file fails as well as the keyring. The second
  // call must then repeat the id the manager remembers.
  DeviceIdManager manager(store, "/proc/velmora-cannot-write-here/device_id");
  const std::string id = idOf(manager);
  EXPECT_TRUE(utils::isCanonicalUuidV4(id));
  EXPECT_EQ(idOf(manager), id);
  EXPECT_TRUE(manager.isFallback());
}

TEST_F(DeviceIdTest, keyringThatReadsButRefusesWritesGivesTheFileId) {
  // Reads still work and find no entry, so the manager makes an id and only learns at the write
  // that the keyring will not keep it. It must then count as a fallback and use the file.
  store.failWritesWith("read only");
  DeviceIdManager manager(store, file);
  const std::string id = idOf(manager);
  EXPECT_TRUE(manager.isFallback());
  EXPECT_EQ(fileContent(), id + "\n");
  EXPECT_TRUE(store.entries().empty());
}

TEST_F(DeviceIdTest, concurrentFirstCallsHandOutOneId) {
  DeviceIdManager manager(store, file);
  // The vector gets its full size up front because the tasks keep references to its elements,
  // which growing it would break. All five tasks are spawned before the test runs the main loop,
  // so a manager that made an id per call would give different ones.
  std::vector<std::string> ids(5);
  int done = 0;
  for (auto& out : ids) {
    engine::spawn([](DeviceIdManager& m, std::string& result, int& finished) -> engine::Task<void> {
      result = co_await m.getOrCreateDeviceId();
      ++finished;
    }(manager, out, done));
  }
  ASSERT_TRUE(testing::runMainLoopUntil([&] { return done == 5; }));
  for (const auto& id : ids) EXPECT_EQ(id, ids.front());
  EXPECT_EQ(store.entries().at("velmora_device_id"), ids.front());
}

}  // namespace
}  // namespace velmora
