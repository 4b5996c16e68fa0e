#pragma once

// SSEConnectionState: where the live event stream stands. Its text form, "SSEConnectionState." followed by
// the member name, is what log lines carry.

#include <string_view>

namespace velmora {

enum class SSEConnectionState { connecting, connected, reconnecting, disconnected };

constexpr std::string_view sseConnectionStateText(SSEConnectionState state) {
  switch (state) {
    case SSEConnectionState::connecting:
      return "SSEConnectionState.connecting";
    case SSEConnectionState::connected:
      return "SSEConnectionState.connected";
    case SSEConnectionState::reconnecting:
      return "SSEConnectionState.reconnecting";
    case SSEConnectionState::disconnected:
      return "SSEConnectionState.disconnected";
  }
  return "SSEConnectionState.disconnected";
}

}  // namespace velmora
