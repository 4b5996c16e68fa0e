#pragma once

// The private session bus of the notification tests: one per test process, made at the first use and kept
// until the process ends, so that every test finds the same bus whatever order the tests run in. The
// notification server of a test (FakeNotificationServer) comes and goes on it.
//
// The process's shared connection to the bus is taken at once and told not to end the process when the bus
// goes: GLib ends a process with SIGTERM when that connection closes, and the bus goes at exit, while GIO's
// settings (which libsoup reads for its proxy) may still hold the connection on a thread of their own.

#include <gio/gio.h>

#include "tests/plugins/private_session_bus.h"

namespace velmora::testing {

inline PrivateSessionBus& notificationTestBus() {
  static PrivateSessionBus bus;  // the daemon ends with the process
  static GDBusConnection* const shared = [] {
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (connection) g_dbus_connection_set_exit_on_close(connection, FALSE);
    return connection;  // kept for the process, so that every later user shares it
  }();
  (void)shared;
  return bus;
}

}  // namespace velmora::testing
