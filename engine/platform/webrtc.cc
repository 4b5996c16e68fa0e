/*
 * Maps both connection state enums to fixed strings, one overload per enum, returning literals
 * that the caller must not free.
 */
#include "engine/platform/webrtc.h"

namespace velmora::engine::platform {

const char* stateName(PeerConnectionState state) {
  switch (state) {
    case PeerConnectionState::fresh:
      // The enumerator is called fresh because new is a C++ keyword; the text still reads "new".
      return "new";
    case PeerConnectionState::connecting:
      return "connecting";
    case PeerConnectionState::connected:
      return "connected";
    case PeerConnectionState::disconnected:
      return "disconnected";
    case PeerConnectionState::failed:
      return "failed";
    case PeerConnectionState::closed:
      return "closed";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer, since every
  // named state returns above.
  return "unknown";
}

const char* stateName(IceConnectionState state) {
  switch (state) {
    case IceConnectionState::fresh:
      return "new";
    case IceConnectionState::checking:
      return "checking";
    case IceConnectionState::connected:
      return "connected";
    case IceConnectionState::completed:
      return "completed";
    case IceConnectionState::failed:
      return "failed";
    case IceConnectionState::disconnected:
      return "disconnected";
    case IceConnectionState::closed:
      return "closed";
  }
  return "unknown";
}

}  // namespace velmora::engine::platform
