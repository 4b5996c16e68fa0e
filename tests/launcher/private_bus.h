#pragma once

// PrivateBus: a D-Bus session bus of one test's own, so that the launcher's single-instance registration
// never meets another test's instance. It can refuse the ownership of one name, which makes the registration
// of an application under that name fail the way a bus policy makes it fail.

#include <gio/gio.h>

#include <optional>
#include <string>

namespace velmora::testing {

class PrivateBus {
 public:
  // Starts dbus-daemon with a session configuration in `folder`; `refusedName` is a name no one may own.
  explicit PrivateBus(const std::string& folder, std::optional<std::string> refusedName = std::nullopt);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // The address for DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }

 private:
  GSubprocess* daemon_ = nullptr;
  std::string address_;
};

}  // namespace velmora::testing
