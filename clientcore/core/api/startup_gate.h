#pragma once

// The moment the start-up has identified the device (the client-version header, the error reporting and the
// remote log service are in place) and loaded the phone-number metadata and the cached AI numbers. The
// root screen is built before that, so that the first screen does not wait for it; whatever would talk to the
// service for a signed-in user (the splash's decision, the signed-in services, an opened link) waits on this
// gate first. A container that the runtime did not make has it open from the start. The runtime provides it
// and opens it; the splash and the root screen wait on it.

#include "engine/async/gate.h"
#include "engine/state/providers.h"

namespace velmora::splash {

inline const engine::Provider<engine::Gate> startupGateProvider{"startupGateProvider", [](engine::Ref&) {
                                                                  engine::Gate open;
                                                                  open.open();
                                                                  return open;
                                                                }};

}  // namespace velmora::splash
