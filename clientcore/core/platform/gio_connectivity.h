#pragma once

// GioConnectivity: Connectivity from GIO's network monitor (NetworkManager's view through its portal or the
// session's monitor where there is one, the kernel's routing table otherwise). The monitor is the process's
// one default monitor; this object only listens to it, on the main loop, and announces a change of state
// once per change.

#include <gio/gio.h>

#include "engine/platform/connectivity.h"

namespace velmora {

class GioConnectivity : public engine::platform::Connectivity {
 public:
  // Listens to `monitor`, by default the process's own.
  explicit GioConnectivity(GNetworkMonitor* monitor = nullptr);
  ~GioConnectivity() override;
  GioConnectivity(const GioConnectivity&) = delete;
  GioConnectivity& operator=(const GioConnectivity&) = delete;

  engine::platform::ConnectivityState state() const override { return state_; }
  engine::Broadcast<engine::platform::ConnectivityState>& changes() override { return changes_; }

  // The state that a monitor reports now.
  static engine::platform::ConnectivityState stateOf(GNetworkMonitor* monitor);

 private:
  static void onChanged(GNetworkMonitor* monitor, gpointer self);

  GNetworkMonitor* monitor_;
  gulong availableHandler_ = 0;
  gulong connectivityHandler_ = 0;
  engine::platform::ConnectivityState state_;
  engine::Broadcast<engine::platform::ConnectivityState> changes_;
};

}  // namespace velmora
