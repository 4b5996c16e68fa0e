// The keyring store where no keyring answers: a session bus without a Secret Service, one whose Secret
// Service never replies and one whose Secret Service fails every call. Every operation must fail with
// SecureStoreError, without a crash, without a hang and without asking again and again.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/async/cancel_token.h"
#include "engine/async/errors.h"
#include "engine/async/spawn.h"
#include "plugins/secure_storage/libsecret_secure_store.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/run_until_done.h"

namespace velmora::plugins {
namespace {

using engine::platform::SecureStoreError;
using testing::runMainLoopUntil;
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

// Takes the Secret Service's name on the bus and answers every call to it with the D-Bus error `errorName`,
// as a keyring that keeps failing would, or, given no name, swallows every call, as a keyring that hangs
// would. It counts the calls it gets and, among them, the calls to the Secret Service's own interfaces: each
// attempt of the store ends at the first of those that fails.
class BrokenSecretService {
 public:
  explicit BrokenSecretService(std::string errorName = {})
      : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)),
        state_(new State{std::move(errorName), {0}, {0}}) {
    // The filter runs on GDBus's own thread and may run once more after its removal, so it owns its state.
    filter_ = g_dbus_connection_add_filter(bus_, &BrokenSecretService::answer, state_,
                                           [](gpointer state) { delete static_cast<State*>(state); });
    owner_ = g_bus_own_name_on_connection(bus_, "org.freedesktop.secrets", G_BUS_NAME_OWNER_FLAGS_NONE,
                                          nullptr, nullptr, nullptr, nullptr);
  }
  ~BrokenSecretService() {
    g_bus_unown_name(owner_);
    g_dbus_connection_remove_filter(bus_, filter_);
    g_object_unref(bus_);
  }
  BrokenSecretService(const BrokenSecretService&) = delete;
  BrokenSecretService& operator=(const BrokenSecretService&) = delete;

  // Every call it got, the property reads of libsecret's proxies included.
  int calls() const { return state_->calls.load(); }
  int secretCalls() const { return state_->secretCalls.load(); }

 private:
  struct State {
    const std::string errorName;
    std::atomic<int> calls;
    std::atomic<int> secretCalls;
  };

  static GDBusMessage* answer(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                              gpointer data) {
    auto* state = static_cast<State*>(data);
    const char* path = g_dbus_message_get_path(message);
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL || !path ||
        !g_str_has_prefix(path, "/org/freedesktop/secrets")) {
      return message;
    }
    ++state->calls;
    const char* interface = g_dbus_message_get_interface(message);
    if (interface && g_str_has_prefix(interface, "org.freedesktop.Secret.")) ++state->secretCalls;
    g_main_context_wakeup(nullptr);
    if (!state->errorName.empty()) {
      GDBusMessage* reply =
          g_dbus_message_new_method_error_literal(message, state->errorName.c_str(), "Broken on purpose");
      g_dbus_connection_send_message(connection, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
      g_object_unref(reply);
    }
    g_object_unref(message);
    return nullptr;
  }

  GDBusConnection* bus_;
  State* state_;
  guint filter_ = 0;
  guint owner_ = 0;
};

// Errors that say the keyring went away are worth one reconnection and no more; any other error is final.
TEST_F(SecureStorageWithoutKeyring, aKeyringThatKeepsFailingIsAskedAtMostTwice) {
  const struct {
    const char* errorName;
    int attempts;
  } cases[] = {
      {"org.freedesktop.DBus.Error.ServiceUnknown", 2}, {"org.freedesktop.DBus.Error.NameHasNoOwner", 2},
      {"org.freedesktop.DBus.Error.NoReply", 2},        {"org.freedesktop.Secret.Error.NoSession", 2},
      {"org.freedesktop.DBus.Error.Failed", 1},         {"org.freedesktop.DBus.Error.AccessDenied", 1},
  };
  for (const auto& failing : cases) {
    for (const auto& [name, operation] : everyOperation()) {
      SCOPED_TRACE(std::string(failing.errorName) + ", " + name);
      BrokenSecretService broken(failing.errorName);
      ASSERT_TRUE(bus_->waitForName("org.freedesktop.secrets"));
      LibsecretSecureStore store("app.velmora.Test");
      EXPECT_THROW(runUntilDone(operation(store)), SecureStoreError);
      EXPECT_EQ(broken.secretCalls(), failing.attempts);
    }
  }
}

// The caller's cancellation ends the call at once, and it is no reason to reconnect and ask again.
TEST_F(SecureStorageWithoutKeyring, aCancelledCallEndsAtOnceWithoutAskingAgain) {
  for (const auto& [name, operation] : everyOperation()) {
    SCOPED_TRACE(name);
    BrokenSecretService silent;
    ASSERT_TRUE(bus_->waitForName("org.freedesktop.secrets"));
    LibsecretSecureStore store("app.velmora.Test");
    std::optional<engine::CancelToken> token;
    bool cancelled = false;
    bool done = false;
    engine::spawn(
        [](engine::Task<void> call, std::optional<engine::CancelToken>& token, bool& cancelled,
           bool& done) -> engine::Task<void> {
          token = co_await engine::currentCancelToken();
          try {
            co_await std::move(call);
          } catch (const engine::CancelledError&) {
            cancelled = true;
          }
          done = true;
        }(operation(store), token, cancelled, done),
        "cancelled keyring call");
    ASSERT_TRUE(runMainLoopUntil([&] { return silent.calls() > 0; }));
    const int callsBeforeCancelling = silent.calls();
    token->cancel();
    ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(silent.calls(), callsBeforeCancelling);
  }
}

TEST_F(SecureStorageWithoutKeyring, aKeyringThatNeverAnswersRunsIntoTheTimeLimit) {
  BrokenSecretService silent;
  ASSERT_TRUE(bus_->waitForName("org.freedesktop.secrets"));
  LibsecretSecureStore store("app.velmora.Test", std::chrono::milliseconds(500));
  expectEveryOperationFails(store, "The keyring did not answer in time");
}

}  // namespace
}  // namespace velmora::plugins
