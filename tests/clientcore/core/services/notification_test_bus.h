#pragma once

// The private session bus of the notification tests: one per test process, made at the first use and kept
// until the process ends, so that every test finds the same bus whatever order the tests run in. The
// notification server of a test (FakeNotificationServer) comes and goes on it.

#include "tests/plugins/private_session_bus.h"

namespace velmora::testing {

inline PrivateSessionBus& notificationTestBus() {
  static PrivateSessionBus bus;  // the daemon ends with the process
  return bus;
}

}  // namespace velmora::testing
