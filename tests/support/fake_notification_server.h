#pragma once

// FakeNotificationServer: a notification server (org.freedesktop.Notifications) of the test's own on the
// session bus, on a bus connection of its own, so that the code under test talks to it over D-Bus exactly as
// it talks to a desktop's server. It records every call, numbers notifications as a server does (reusing the
// number of a replaced one), and plays the desktop's side: a press on an action, a notification expiring or
// dismissed. It can be made to stop answering, as a hung server.
//
// Construct it after the test's session bus exists (PrivateSessionBus); the name is owned once the
// constructor returns and released when the object goes. Calls are served from the test's main loop.

#include <gio/gio.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmora::testing {

struct RecordedNotify {
  std::string appName;
  std::uint32_t replacesId = 0;
  std::string appIcon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;  // as sent: key, label, key, label, ...
  std::map<std::string, std::string>
      hints;  // each value printed in GVariant text form ("byte 0x02", "'call'")
  std::int32_t expireTimeout = 0;
  std::uint32_t assignedId = 0;
};

class FakeNotificationServer {
 public:
  explicit FakeNotificationServer(std::vector<std::string> capabilities = {"actions", "body"});
  ~FakeNotificationServer();
  FakeNotificationServer(const FakeNotificationServer&) = delete;
  FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;

  const std::vector<RecordedNotify>& notifies() const { return notifies_; }
  const std::vector<std::uint32_t>& closeCalls() const { return closeCalls_; }
  std::size_t capabilityQueries() const { return capabilityQueries_; }

  // Emits ActionInvoked for the server's notification `id` ("default" for a press on the notification).
  void invokeAction(std::uint32_t id, const std::string& key);
  // Emits NotificationClosed: 1 expired, 2 dismissed, 3 closed by a call, 4 other.
  void closeNotification(std::uint32_t id, std::uint32_t reason);
  // From now on calls stay unanswered until the server goes (or answers again with false).
  void setHung(bool hung) { hung_ = hung; }

  // A second, unrelated connection emitting ActionInvoked from its own name, as another program could: to
  // everyone, or to the one connection `destination` (a unique name).
  static void emitActionFromElsewhere(std::uint32_t id, const std::string& key,
                                      const char* destination = nullptr);

 private:
  static void onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* path,
                           const gchar* interface, const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
  void handle(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation);
  void emit(const char* signal, GVariant* parameters);

  std::vector<std::string> capabilities_;
  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
  std::uint32_t nextId_ = 1;
  bool hung_ = false;
  std::vector<GDBusMethodInvocation*> unanswered_;
  std::vector<RecordedNotify> notifies_;
  std::vector<std::uint32_t> closeCalls_;
  std::size_t capabilityQueries_ = 0;
};

}  // namespace velmora::testing
