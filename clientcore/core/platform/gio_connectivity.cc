/*
 * Reduces the monitor's two readings, availability and connectivity level, to one
 * ConnectivityState and emits it when it differs from the cached one. Both signals lead to
 * onChanged, which recomputes through stateOf, so the signals' own arguments are not used.
 */
#include "clientcore/core/platform/gio_connectivity.h"

namespace velmora {

using engine::platform::ConnectivityState;

ConnectivityState GioConnectivity::stateOf(GNetworkMonitor* monitor) {
  // Availability outranks the level: without a network the result is none, whatever level is
  // reported.
  if (!g_network_monitor_get_network_available(monitor)) return ConnectivityState::none;
  switch (g_network_monitor_get_connectivity(monitor)) {
    case G_NETWORK_CONNECTIVITY_LOCAL:
      return ConnectivityState::local;
    case G_NETWORK_CONNECTIVITY_LIMITED:
      return ConnectivityState::limited;
    case G_NETWORK_CONNECTIVITY_PORTAL:
      return ConnectivityState::portal;
    case G_NETWORK_CONNECTIVITY_FULL:
      return ConnectivityState::full;
  }
  return ConnectivityState::none;
}

// The starting state is read before the handlers exist, so it is never announced as a change.
GioConnectivity::GioConnectivity(GNetworkMonitor* monitor)
    : monitor_(G_NETWORK_MONITOR(g_object_ref(monitor ? monitor : g_network_monitor_get_default()))),
      state_(stateOf(monitor_)) {
  // "network-changed" covers a network coming and going; the connectivity level has a signal of its own.
  availableHandler_ = g_signal_connect(
      monitor_, "network-changed",
      G_CALLBACK(+[](GNetworkMonitor* monitor, gboolean, gpointer self) { onChanged(monitor, self); }), this);
  connectivityHandler_ = g_signal_connect(
      monitor_, "notify::connectivity",
      G_CALLBACK(+[](GNetworkMonitor* monitor, GParamSpec*, gpointer self) { onChanged(monitor, self); }),
      this);
}

GioConnectivity::~GioConnectivity() {
  // The handlers hold a raw `this`, and the shared monitor can outlive this object.
  g_signal_handler_disconnect(monitor_, availableHandler_);
  g_signal_handler_disconnect(monitor_, connectivityHandler_);
  g_object_unref(monitor_);
}

void GioConnectivity::onChanged(GNetworkMonitor* monitor, gpointer self) {
  auto* connectivity = static_cast<GioConnectivity*>(self);
  const ConnectivityState now = stateOf(monitor);
  if (now == connectivity->state_) return;
  // Stored before emitting, so a listener that calls state() reads the new value.
  connectivity->state_ = now;
  connectivity->changes_.emit(now);
}

}  // namespace velmora
