#pragma once

// SessionPresence: the process-wide signed-in flag. It is unknown until the start-up screen has looked at
// the stored session, then true or false. The router's redirect, the event stream and the data providers
// follow it through changes(); the start-up owns the one instance and hands it to them and to the account
// service, which sets it true once a session is stored and false when one ends.
//
// Setting the current value again is no change and notifies nobody.

#include <optional>

#include "engine/async/broadcast.h"

namespace velmora {

class SessionPresence {
 public:
  void set(bool present);
  // nullopt while unknown.
  std::optional<bool> present() const { return present_; }
  bool signedIn() const { return present_ == true; }

  // Fires (synchronously, in subscription order) after every change of present().
  engine::Broadcast<void>& changes() { return changes_; }

 private:
  std::optional<bool> present_;
  engine::Broadcast<void> changes_;
};

}  // namespace velmora
