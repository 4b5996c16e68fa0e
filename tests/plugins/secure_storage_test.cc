// The keyring store against a real gnome-keyring-daemon on a private session bus.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "engine/async/spawn.h"
#include "engine/async/when_all.h"
#include "plugins/secure_storage/libsecret_secure_store.h"
#include "tests/plugins/keyring_daemon.h"
#include "tests/plugins/private_session_bus.h"
#include "tests/support/run_until_done.h"

namespace velmora::plugins {
namespace {

using testing::runMainLoopUntil;
using testing::runUntilDone;

// Sees this process's calls leave for the Secret Service, so that a test can end the daemon while it holds
// one.
class OutgoingKeyringCalls {
 public:
  OutgoingKeyringCalls()
      : bus_(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)), count_(new std::atomic<int>(0)) {
    // The filter runs on GDBus's own thread and may run once more after its removal, so it owns the count.
    filter_ = g_dbus_connection_add_filter(bus_, &OutgoingKeyringCalls::see, count_, [](gpointer count) {
      delete static_cast<std::atomic<int>*>(count);
    });
  }
  ~OutgoingKeyringCalls() {
    g_dbus_connection_remove_filter(bus_, filter_);
    g_object_unref(bus_);
  }
  OutgoingKeyringCalls(const OutgoingKeyringCalls&) = delete;
  OutgoingKeyringCalls& operator=(const OutgoingKeyringCalls&) = delete;

  int count() const { return count_->load(); }

 private:
  static GDBusMessage* see(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer count) {
    const char* path = g_dbus_message_get_path(message);
    if (!incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL && path &&
        g_str_has_prefix(path, "/org/freedesktop/secrets")) {
      ++*static_cast<std::atomic<int>*>(count);
      g_main_context_wakeup(nullptr);
    }
    return message;
  }

  GDBusConnection* bus_;
  std::atomic<int>* count_;
  guint filter_ = 0;
};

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

  // Ends the keyring daemon with `signal` and starts another on the same bus, on the old daemon's folder or a
  // fresh one, as a desktop does when the keyring crashed or was restarted.
  static void restartKeyring(int signal, bool sameFolder) {
    keyring_->stop(signal);
    const std::string home = sameFolder ? keyring_->home() : std::string();
    delete std::exchange(keyring_, nullptr);
    keyring_ = new testing::KeyringDaemon(*bus_, home);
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

// The first call after a restart is the one that meets the session and bus name of the daemon that is gone;
// the calls after it show that the store did not stay on the old one.
TEST_F(SecureStorageOnKeyring, aRestartedKeyringIsReachedAgainWithoutRestartingTheProcess) {
  enum class Moment {
    betweenCalls,     // The main loop ran in between: the store heard of the restart before its next call.
    beforeItNoticed,  // The next call starts before the store has heard of the restart.
    duringACall,      // The daemon ends while it holds the call, and the next daemon answers the retry.
  };
  const struct {
    const char* name;
    int signal;
    bool sameFolder;
    Moment moment;
  } restarts[] = {
      {"killed, a fresh folder, between calls", SIGKILL, false, Moment::betweenCalls},
      {"killed, a fresh folder, before the store noticed", SIGKILL, false, Moment::beforeItNoticed},
      {"killed during a call, a fresh folder", SIGKILL, false, Moment::duringACall},
      {"stopped, the same folder, between calls", SIGTERM, true, Moment::betweenCalls},
      {"stopped, the same folder, before the store noticed", SIGTERM, true, Moment::beforeItNoticed},
      {"killed during a call, the same folder", SIGKILL, true, Moment::duringACall},
  };
  using Call = std::function<engine::Task<void>(LibsecretSecureStore&)>;
  const std::vector<std::pair<const char*, Call>> firstCalls = {
      {"write", [](LibsecretSecureStore& s) -> engine::Task<void> { co_await s.write("auth_token", "new"); }},
      {"read", [](LibsecretSecureStore& s) -> engine::Task<void> { (void)co_await s.read("auth_token"); }},
      {"remove", [](LibsecretSecureStore& s) -> engine::Task<void> { co_await s.remove("auth_token"); }},
      {"readAll", [](LibsecretSecureStore& s) -> engine::Task<void> { (void)co_await s.readAll(); }},
      {"write and read at once",
       [](LibsecretSecureStore& s) -> engine::Task<void> {
         (void)co_await engine::whenAll(s.write("refresh_token", "new"), s.read("auth_token"));
       }},
  };
  auto store = makeStore();
  for (const auto& restart : restarts) {
    for (const auto& [name, firstCall] : firstCalls) {
      SCOPED_TRACE(std::string(restart.name) + ", then " + name);
      // Every case starts as a program just started would: on a daemon that has given out no session yet,
      // with libsecret holding no service. The store's session then carries the number the next daemon gives
      // out first, which is where a stale session is hardest to tell from a live one.
      restartKeyring(SIGTERM, true);
      secret_service_disconnect();
      ASSERT_NO_THROW(runUntilDone(store.write("auth_token", "before")));
      if (restart.moment == Moment::duringACall) {
        OutgoingKeyringCalls outgoing;
        keyring_->freeze();
        bool done = false;
        std::exception_ptr failure;
        engine::spawn(
            [](engine::Task<void> call, bool& done, std::exception_ptr& failure) -> engine::Task<void> {
              try {
                co_await std::move(call);
              } catch (...) {
                failure = std::current_exception();
              }
              done = true;
            }(firstCall(store), done, failure),
            "call during a restart");
        ASSERT_TRUE(runMainLoopUntil([&] { return outgoing.count() > 0; }));
        restartKeyring(restart.signal, restart.sameFolder);
        ASSERT_TRUE(runMainLoopUntil([&] { return done; }));
        EXPECT_NO_THROW(if (failure) std::rethrow_exception(failure));
      } else {
        restartKeyring(restart.signal, restart.sameFolder);
        if (restart.moment == Moment::betweenCalls) testing::drainMainLoop();
        EXPECT_NO_THROW(runUntilDone(firstCall(store)));
      }
      ASSERT_NO_THROW(runUntilDone(store.write("auth_token", "after")));
      EXPECT_EQ(runUntilDone(store.read("auth_token")), "after");
      EXPECT_NO_THROW(runUntilDone(store.readAll()));
    }
  }
}

}  // namespace
}  // namespace velmora::plugins
