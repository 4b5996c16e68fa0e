// DeviceIdManager on the real keyring store: a gnome-keyring-daemon on a private session bus, and the same
// bus without any Secret Service (a desktop where no keyring answers).
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>

#include "clientcore/core/auth/device_id_manager.h"
#include "clientcore/core/utils/uuid.h"
#include "plugins/secure_storage/libsecret_secure_store.h"
#include "tests/plugins/keyring_daemon.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora {
namespace {

using testing::runUntilDone;

std::string launch(const std::string& fallbackFile) {
  // A new store and manager per launch: nothing is carried over in memory.
  plugins::LibsecretSecureStore store("app.velmora.DeviceIdTest", std::chrono::seconds(10));
  DeviceIdManager manager(store, fallbackFile);
  return runUntilDone(manager.getOrCreateDeviceId());
}

class DeviceIdOnTheDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bus_ = new testing::PrivateSessionBus(); }
  static void TearDownTestSuite() {
    delete keyring_;
    keyring_ = nullptr;
    delete bus_;
    bus_ = nullptr;
  }
  // One keyring daemon per process once started: libsecret keeps its session with the first daemon it met.
  static void startKeyring() {
    if (!keyring_) keyring_ = new testing::KeyringDaemon(*bus_);
  }
  static testing::PrivateSessionBus* bus_;
  static testing::KeyringDaemon* keyring_;
  std::string file = testing::makeTempDir("device") + "/device_id";
};
testing::PrivateSessionBus* DeviceIdOnTheDesktop::bus_ = nullptr;
testing::KeyringDaemon* DeviceIdOnTheDesktop::keyring_ = nullptr;

// The first test begins before any keyring daemon runs on the bus, then starts one.
TEST_F(DeviceIdOnTheDesktop, keptAcrossRestartsWithoutAndThenWithTheKeyring) {
  const std::string withoutKeyring = launch(file);
  ASSERT_TRUE(utils::isCanonicalUuidV4(withoutKeyring));
  EXPECT_EQ(launch(file), withoutKeyring) << "a desktop without a keyring became a new device";

  startKeyring();
  EXPECT_EQ(launch(file), withoutKeyring) << "the keyring did not take over the kept id";
  plugins::LibsecretSecureStore store("app.velmora.DeviceIdTest", std::chrono::seconds(10));
  EXPECT_EQ(runUntilDone(store.read("velmora_device_id")), withoutKeyring);
}

TEST_F(DeviceIdOnTheDesktop, createdOnceInTheKeyringAndKeptAcrossRestarts) {
  startKeyring();
  plugins::LibsecretSecureStore store("app.velmora.DeviceIdTest", std::chrono::seconds(10));
  runUntilDone(store.remove("velmora_device_id"));
  const std::string created = launch(file);
  EXPECT_TRUE(utils::isCanonicalUuidV4(created));
  EXPECT_EQ(runUntilDone(store.read("velmora_device_id")), created);
  EXPECT_EQ(launch(file), created);
  EXPECT_EQ(launch(testing::makeTempDir("other") + "/device_id"), created) << "the keyring holds the id";
}

}  // namespace
}  // namespace velmora
