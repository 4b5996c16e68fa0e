// The keyring store where no keyring answers: a session bus without a Secret Service, and one whose Secret
// Service never replies. Every operation must fail with SecureStoreError, without a crash and without a hang.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "plugins/secure_storage/libsecret_secure_store.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/run_until_done.h"

namespace velmora::plugins {
namespace {

using engine::platform::SecureStoreError;
using testing::runUntilDone;

// Every operation of the store, as a task that throws or not.
std::vector<std::pair<const char*, std::function<engine::Task<void>(LibsecretSecureStore&)>>>
everyOperation() {
  return {
      {"read", [](LibsecretSecureStore& s) -> engine::Task<void> { (void)co_await s.read("k"); }},
      {"write", [](LibsecretSecureStore& s) -> engine::Task<void> { co_await s.write("k", "secret-value"); }},
      {"remove", [](LibsecretSecureStore& s) -> engine::Task<void> { co_await s.remove("k"); }},
      {"readAll", [](LibsecretSecureStore& s) -> engine::Task<void> { (void)co_await s.readAll(); }},
  };
}

void expectEveryOperationFails(LibsecretSecureStore& store, const std::string& expectedReason) {
  for (const auto& [name, operation] : everyOperation()) {
    try {
      runUntilDone(operation(store));
      ADD_FAILURE() << name << " succeeded without a keyring";
    } catch (const SecureStoreError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(expectedReason), std::string::npos) << name << ": " << message;
      EXPECT_EQ(message.find("secret-value"), std::string::npos) << "the value leaked into: " << message;
    }
  }
}

class SecureStorageWithoutKeyring : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bus_ = new testing::PrivateSessionBus(); }
  static void TearDownTestSuite() { delete bus_; }
  static testing::PrivateSessionBus* bus_;
};
testing::PrivateSessionBus* SecureStorageWithoutKeyring::bus_ = nullptr;

TEST_F(SecureStorageWithoutKeyring, everyOperationFailsWithSecureStoreError) {
  LibsecretSecureStore store("app.velmora.Test");
  expectEveryOperationFails(store, "The keyring could not");
}

// Takes the Secret Service's name on the bus and swallows every call to it, as a keyring that hangs would.
class SilentSecretService {
 public:
  SilentSecretService() : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    filter_ = g_dbus_connection_add_filter(bus_, &SilentSecretService::swallow, nullptr, nullptr);
    owner_ = g_bus_own_name_on_connection(bus_, "org.freedesktop.secrets", G_BUS_NAME_OWNER_FLAGS_NONE,
                                          nullptr, nullptr, nullptr, nullptr);
  }
  ~SilentSecretService() {
    g_bus_unown_name(owner_);
    g_dbus_connection_remove_filter(bus_, filter_);
    g_object_unref(bus_);
  }

 private:
  static GDBusMessage* swallow(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
    const char* path = g_dbus_message_get_path(message);
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL && path &&
        g_str_has_prefix(path, "/org/freedesktop/secrets")) {
      g_object_unref(message);
      return nullptr;
    }
    return message;
  }

  GDBusConnection* bus_;
  guint filter_ = 0;
  guint owner_ = 0;
};

TEST_F(SecureStorageWithoutKeyring, aKeyringThatNeverAnswersRunsIntoTheTimeLimit) {
  SilentSecretService silent;
  ASSERT_TRUE(bus_->waitForName("org.freedesktop.secrets"));
  LibsecretSecureStore store("app.velmora.Test", std::chrono::milliseconds(500));
  expectEveryOperationFails(store, "The keyring did not answer in time");
}

}  // namespace
}  // namespace velmora::plugins
