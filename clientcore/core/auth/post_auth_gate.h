#pragma once

// PostAuthGate: where a signed-in user still has to go before the app's home (the device limit screen, the
// legal consent, the first run), held for the router's global redirect; the locations of the destinations are
// the routing rules' (postAuthDestinationPath, core/navigation/post_auth_routing.h). The start-up owns the
// one gate of the process and hands it to the router (as a refresh source, through changes()) and to the
// services that fill or empty it: the post-sign-in decision, the device-management hold, the consent recheck
// and sign-out.
//
// The home destination is never held: setting it empties the gate. Listeners hear a change only when the
// held destination really changes, so an equal decision does not make the router run its redirects again.

#include <optional>

#include "engine/async/broadcast.h"

namespace velmora {

enum class PostAuthDestination { login, deviceManagement, legalConsent, firstRun, home };

class PostAuthGate {
 public:
  void set(PostAuthDestination destination);
  void clear();
  const std::optional<PostAuthDestination>& pending() const { return pending_; }

  // Fires after every change of pending().
  engine::Broadcast<void>& changes() { return changes_; }

 private:
  void hold(std::optional<PostAuthDestination> next);

  std::optional<PostAuthDestination> pending_;
  engine::Broadcast<void> changes_;
};

}  // namespace velmora
