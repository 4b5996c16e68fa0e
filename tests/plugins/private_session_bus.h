#pragma once

// PrivateSessionBus: a D-Bus session bus of the test's own (a dbus-daemon child process), made the session
// bus of this process. It has no service files, so nothing is started on demand: a service exists on it only
// when a test starts it. Construct it before anything in the process has connected to the session bus; the
// daemon ends with the object.

#include <glib.h>

#include <string>

namespace velmora::testing {

class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& address() const { return address_; }

  // Waits until `name` has an owner on the bus; false when it got none in time. The test's main loop does not
  // run meanwhile.
  bool waitForName(const std::string& name) const;

 private:
  GPid pid_ = 0;
  std::string address_;
};

}  // namespace velmora::testing
