// The keyring store against a real gnome-keyring-daemon on a private session bus.
#include <gtest/gtest.h>

#include <memory>

#include "plugins/secure_storage/libsecret_secure_store.h"
#include "tests/plugins/keyring_daemon.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/run_until_done.h"

namespace velmora::plugins {
namespace {

using testing::runUntilDone;

class SecureStorageOnKeyring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new testing::PrivateSessionBus();
    keyring_ = new testing::KeyringDaemon(*bus_);
  }
  static void TearDownTestSuite() {
    delete keyring_;
    delete bus_;
  }

  // A schema of its own for every test, so that tests see only their own entries.
  LibsecretSecureStore makeStore() {
    return LibsecretSecureStore("app.velmora.Test." +
                                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }

  static testing::PrivateSessionBus* bus_;
  static testing::KeyringDaemon* keyring_;
};

testing::PrivateSessionBus* SecureStorageOnKeyring::bus_ = nullptr;
testing::KeyringDaemon* SecureStorageOnKeyring::keyring_ = nullptr;

TEST_F(SecureStorageOnKeyring, writeReadOverwriteAndDelete) {
  auto store = makeStore();
  EXPECT_EQ(runUntilDone(store.read("auth_token")), std::nullopt);
  runUntilDone(store.write("auth_token", "first"));
  EXPECT_EQ(runUntilDone(store.read("auth_token")), "first");
  runUntilDone(store.write("auth_token", "second"));
  EXPECT_EQ(runUntilDone(store.read("auth_token")), "second");
  EXPECT_EQ(runUntilDone(store.readAll()).size(), 1u) << "an overwrite must replace, not add, the entry";
  runUntilDone(store.remove("auth_token"));
  EXPECT_EQ(runUntilDone(store.read("auth_token")), std::nullopt);
}

TEST_F(SecureStorageOnKeyring, deletingAMissingKeyIsNotAnError) {
  auto store = makeStore();
  EXPECT_NO_THROW(runUntilDone(store.remove("never_written")));
  EXPECT_EQ(runUntilDone(store.read("never_written")), std::nullopt);
}

TEST_F(SecureStorageOnKeyring, valuesOfEveryShapeRoundTrip) {
  auto store = makeStore();
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"empty", ""},
      {"token", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig"},
      {"unicode", "пароль 🔐 \u202Ertl\u202C"},
      {"binary", std::string("\0\x01\xff\xfe", 4)},
      {"long", std::string(64 * 1024, 'k')},
      {"ключ with spaces/and?odd=chars", "v"},
  };
  for (const auto& [key, value] : entries) runUntilDone(store.write(key, value));
  for (const auto& [key, value] : entries) EXPECT_EQ(runUntilDone(store.read(key)), value) << key;
}

TEST_F(SecureStorageOnKeyring, readAllReturnsOnlyThisSchemasEntries) {
  auto store = makeStore();
  LibsecretSecureStore other("app.velmora.Other");
  runUntilDone(other.write("foreign", "not ours"));
  runUntilDone(store.write("a", "1"));
  runUntilDone(store.write("b", "2"));
  EXPECT_EQ(runUntilDone(store.readAll()), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(runUntilDone(store.read("foreign")), std::nullopt);
  runUntilDone(store.remove("a"));
  EXPECT_EQ(runUntilDone(store.readAll()), (std::map<std::string, std::string>{{"b", "2"}}));
  EXPECT_EQ(runUntilDone(other.read("foreign")), "not ours");
}

}  // namespace
}  // namespace velmora::plugins
