/*
 * Runs a dbus-daemon for the test and makes it the session bus of this process and of the children
 * it starts later. The constructor writes a configuration, spawns the daemon, reads the address
 * from its output and publishes it in the environment. It has to run before anything asks GLib for
 * the session bus, because GLib shares one connection per process. waitForName() then blocks until
 * a service has claimed its name.
 */
#include "tests/plugins/private_session_bus.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/test_environment.h"

namespace velmora::testing {
namespace {

// The policy lets any client own any name, so fakes can take well-known ones. Unix socket paths
// are limited to about 108 bytes on Linux, which a socket directly under /tmp stays well below.
constexpr const char* kBusConfig =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Stops at the newline, or at the end of input, so a daemon that exits without printing gives an
// empty string.
std::string readLine(int fd) {
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  const std::string folder = makeTempDir("bus");
  const std::string config = folder + "/session.conf";
  if (!g_file_set_contents(config.c_str(), kBusConfig, -1, nullptr))
    throw std::runtime_error("no bus config");
  // Kept in a variable because argv points into it until the spawn has returned.
  const std::string configArgument = "--config-file=" + config;
  char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArgument.c_str()),
                  const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
  int out = -1;
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD the waitpid() in the destructor would have no child to wait
  // for.
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot start dbus-daemon: " + message);
  }
  address_ = readLine(out);
  close(out);
  if (address_.empty()) throw std::runtime_error("dbus-daemon printed no address");
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
}

PrivateSessionBus::~PrivateSessionBus() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    g_spawn_close_pid(pid_);
  }
}

bool PrivateSessionBus::waitForName(const std::string& name) const {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  // The watch runs on a context of its own, so that nothing queued for the test's main loop (a reply, a name
  // change another watcher waits for) is dispatched while the test waits here.
  GMainContext* context = g_main_context_new();
  // Must come before the watch is made, which delivers its callbacks to the context that is the
  // thread's default at that moment.
  g_main_context_push_thread_default(context);
  struct Wait {
    bool owned = false;
    bool timedOut = false;
  } wait;
  // Also wakes the blocking iteration below, which could otherwise wait forever for a name that
  // never appears.
  GSource* guard = g_timeout_source_new_seconds(20);
  g_source_set_callback(
      guard,
      [](gpointer data) -> gboolean {
        static_cast<Wait*>(data)->timedOut = true;
        return G_SOURCE_REMOVE;
      },
      &wait, nullptr);
  g_source_attach(guard, context);
  // The handler also runs when the name already has an owner, so a service that was faster than
  // this call is not missed.
  guint watch = g_bus_watch_name_on_connection(
      bus, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer data) {
        static_cast<Wait*>(data)->owned = true;
      },
      nullptr, &wait, nullptr);
  while (!wait.owned && !wait.timedOut) g_main_context_iteration(context, TRUE);
  g_bus_unwatch_name(watch);
  g_source_destroy(guard);
  g_source_unref(guard);
  // Runs what is still queued on the private context while `wait`, which the callbacks point to,
  // is alive.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_object_unref(bus);
  return wait.owned;
}

}  // namespace velmora::testing
