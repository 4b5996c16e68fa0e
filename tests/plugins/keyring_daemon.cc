#include "tests/plugins/keyring_daemon.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::testing {
namespace {

constexpr const char* kPassword = "velmora-test-keyring";

// The object path of the keyring's default collection ("/" while it has none), asked on a connection of its
// own. Under load, gnome-keyring now and then loses track of a client whose first call arrives while it is
// still starting, and then answers that client's lookups with nothing for good; a fresh connection for every
// attempt keeps such a client out of the test's own connection and lets the next attempt succeed.
std::string defaultCollection(const std::string& address) {
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (!bus) return "/";
  std::string path = "/";
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                "org.freedesktop.Secret.Service", "ReadAlias",
                                                g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply) {
    const char* object = nullptr;
    g_variant_get(reply, "(&o)", &object);
    path = object;
    g_variant_unref(reply);
  }
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return path;
}

}  // namespace

KeyringDaemon::KeyringDaemon(const PrivateSessionBus& bus, std::string home)
    : home_(home.empty() ? makeTempDir("keyring-home") : std::move(home)) {
  // The daemon's control socket lives in the runtime folder, whose path must stay short for a socket name.
  char* runtime = g_dir_make_tmp("velmora-kr-XXXXXX", nullptr);
  if (!runtime) throw std::runtime_error("cannot create a runtime folder for the keyring");
  runtimeDir_ = runtime;
  g_free(runtime);

  char** env = g_get_environ();
  env = g_environ_setenv(env, "HOME", home_.c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_DATA_HOME", (home_ + "/data").c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_CONFIG_HOME", (home_ + "/config").c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_RUNTIME_DIR", runtimeDir_.c_str(), TRUE);
  env = g_environ_setenv(env, "DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), TRUE);
  char* argv[] = {const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--foreground"),
                  const_cast<char*>("--unlock"), const_cast<char*>("--components=secrets"), nullptr};
  int in = -1;
  GError* error = nullptr;
  const bool started = g_spawn_async_with_pipes(
      nullptr, argv, env,
      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL),
      nullptr, nullptr, &pid_, &in, nullptr, nullptr, &error);
  g_strfreev(env);
  if (!started) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start gnome-keyring-daemon: " + message);
  }
  // The password ends at the end of input.
  (void)!write(in, kPassword, strlen(kPassword));
  close(in);

  if (!bus.waitForName("org.freedesktop.secrets")) {
    throw std::runtime_error("gnome-keyring-daemon did not appear on the bus");
  }
  // The daemon claims its name before it has finished creating the login collection.
  bool ready = false;
  for (int attempt = 0; attempt < 200 && !ready; ++attempt) {
    ready = defaultCollection(bus.address()) != "/";
    if (!ready) g_usleep(50000);
  }
  if (!ready) throw std::runtime_error("the keyring has no default collection");
}

void KeyringDaemon::stop(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  // A frozen daemon acts on the signal only once it runs again.
  kill(pid_, SIGCONT);
  waitpid(pid_, nullptr, 0);
  g_spawn_close_pid(pid_);
  pid_ = 0;
}

void KeyringDaemon::freeze() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

KeyringDaemon::~KeyringDaemon() {
  stop();
  // The daemon leaves its sockets behind; the folder holds nothing else.
  if (GDir* dir = g_dir_open((runtimeDir_ + "/keyring").c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) g_unlink((runtimeDir_ + "/keyring/" + name).c_str());
    g_dir_close(dir);
  }
  g_rmdir((runtimeDir_ + "/keyring").c_str());
  g_rmdir(runtimeDir_.c_str());
}

}  // namespace velmora::testing
