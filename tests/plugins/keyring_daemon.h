#pragma once

// KeyringDaemon: a gnome-keyring-daemon of the test's own on the private session bus, with a fresh keyring
// folder inside the test run's folder, whose "login" collection exists, is the default and is unlocked.
//
// gnome-keyring creates the login collection at start only when it is given a non-empty password on its
// standard input, so the daemon gets a fixed throw-away one. The daemon ends with the object.

#include <glib.h>

#include <string>

#include "tests/plugins/private_session_bus.h"

namespace velmora::testing {

class KeyringDaemon {
 public:
  explicit KeyringDaemon(const PrivateSessionBus& bus);
  ~KeyringDaemon();
  KeyringDaemon(const KeyringDaemon&) = delete;
  KeyringDaemon& operator=(const KeyringDaemon&) = delete;

 private:
  GPid pid_ = 0;
  std::string runtimeDir_;
};

}  // namespace velmora::testing
