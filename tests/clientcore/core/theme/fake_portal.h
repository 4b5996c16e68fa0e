#pragma once

// FakePortal: the desktop portal's Settings interface (org.freedesktop.portal.Settings on
// org.freedesktop.portal.Desktop) served on a private bus of the test's own, with the values a test sets and
// the SettingChanged signal it emits. It can also act as a portal older than the ReadOne method.

#include <gio/gio.h>

#include <map>
#include <string>
#include <utility>

#include "tests/plugins/private_session_bus.h"

namespace velmora::testing {

class FakePortal {
 public:
  FakePortal();
  ~FakePortal();
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  // A connection of the client side to the bus the portal is on.
  GDBusConnection* clientConnection() const { return client_; }
  // Answers reads of the setting with `value` (a floating reference is taken).
  void set(const std::string& nameSpace, const std::string& key, GVariant* value);
  // Sets the value and announces it with SettingChanged.
  void change(const std::string& nameSpace, const std::string& key, GVariant* value);
  // When true, ReadOne is refused as an unknown method, as older portals do.
  void setOnlyOldRead(bool only) { onlyOldRead_ = only; }

 private:
  static void onCall(GDBusConnection*, const char*, const char*, const char*, const char* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);

  PrivateSessionBus bus_;
  GDBusConnection* service_ = nullptr;
  GDBusConnection* client_ = nullptr;
  guint registration_ = 0;
  bool onlyOldRead_ = false;
  std::map<std::pair<std::string, std::string>, GVariant*> values_;
};

}  // namespace velmora::testing
