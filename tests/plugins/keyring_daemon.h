#pragma once

// KeyringDaemon: a gnome-keyring-daemon of the test's own on the private session bus, with a fresh keyring
// folder inside the test run's folder, whose "login" collection exists, is the default and is unlocked.
//
// gnome-keyring creates the login collection at start only when it is given a non-empty password on its
// standard input, so the daemon gets a fixed throw-away one; the same password unlocks the collection again
// when a later daemon starts on the same folder. The daemon ends with the object, or earlier with stop().

#include <glib.h>
#include <signal.h>

#include <string>

#include "tests/plugins/private_session_bus.h"

namespace velmora::testing {

class KeyringDaemon {
 public:
  // `home` is the folder the daemon keeps its keyrings under; empty makes a fresh one.
  explicit KeyringDaemon(const PrivateSessionBus& bus, std::string home = {});
  ~KeyringDaemon();
  KeyringDaemon(const KeyringDaemon&) = delete;
  KeyringDaemon& operator=(const KeyringDaemon&) = delete;

  // Sends the daemon `signal` and waits until it has exited.
  void stop(int signal = SIGTERM);
  // Suspends the daemon: calls to it stay unanswered until it is stopped.
  void freeze();
  const std::string& home() const { return home_; }

 private:
  GPid pid_ = 0;
  std::string home_;
  std::string runtimeDir_;
};

}  // namespace velmora::testing
