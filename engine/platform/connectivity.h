#pragma once

// Whether this machine can reach the network, as the desktop's network monitor sees it, and its changes.

#include "engine/async/broadcast.h"

namespace velmora::engine::platform {

enum class ConnectivityState {
  none,     // no network at all
  local,    // a network without a route beyond it
  limited,  // a route, but the internet is not reachable
  portal,   // behind a captive portal that wants a sign-in first
  full,     // the internet is reachable
};

class Connectivity {
 public:
  virtual ~Connectivity() = default;
  virtual ConnectivityState state() const = 0;
  // Every change of state(), after it happened; an unchanged state is not announced again.
  virtual Broadcast<ConnectivityState>& changes() = 0;
};

}  // namespace velmora::engine::platform
