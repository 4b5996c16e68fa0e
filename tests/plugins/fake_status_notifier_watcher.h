#pragma once

// FakeStatusNotifierWatcher: a tray host's watcher on a test's session bus, so that the program sees a tray
// host answer. It owns org.kde.StatusNotifierWatcher on a connection of its own while it is started, and
// answers the watcher interface that tray icons call: items and hosts register, the properties say that a
// host is there. Its calls are answered from the main loop of the thread that made it.

#include <gio/gio.h>

#include <string>
#include <vector>

namespace velmora::testing {

class FakeStatusNotifierWatcher {
 public:
  // Connects to the bus at `address`; owns nothing yet.
  explicit FakeStatusNotifierWatcher(const std::string& address);
  ~FakeStatusNotifierWatcher();
  FakeStatusNotifierWatcher(const FakeStatusNotifierWatcher&) = delete;
  FakeStatusNotifierWatcher& operator=(const FakeStatusNotifierWatcher&) = delete;

  // Takes the watcher's name (at once: the bus answers before this returns); false when someone else has it.
  bool start();
  // Gives the name up, as a tray host that goes away does.
  void stop();
  bool started() const { return started_; }

  // The services of the items registered so far.
  const std::vector<std::string>& items() const { return items_; }

 private:
  static void onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* path,
                           const gchar* interface, const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* onGetProperty(GDBusConnection* connection, const gchar* sender, const gchar* path,
                                 const gchar* interface, const gchar* property, GError** error,
                                 gpointer self);

  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint registration_ = 0;
  bool started_ = false;
  std::vector<std::string> items_;
};

}  // namespace velmora::testing
