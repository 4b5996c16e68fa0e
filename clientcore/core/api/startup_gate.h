#pragma once

// The moment the start-up has identified the device (the client-version header, the error reporting and the
// remote log service are in place) and loaded the phone-number metadata and the cached AI numbers. The
// root screen is built before that, so that the first screen does not wait for it; whatever talks to the
// service waits on this gate first: every request of the API client and of the account service (a sign-in
// submitted at once goes out with the client-version header once the device is known), the splash's
// decision, the signed-in services and an opened link. A container that the runtime did not make has it
// open from the start. The runtime provides it; the start-up opens it once it has identified the device.

#include "engine/async/gate.h"
#include "engine/state/providers.h"

namespace velmora {

inline const engine::Provider<engine::Gate> startupGateProvider{"startupGateProvider", [](engine::Ref&) {
                                                                  engine::Gate open;
                                                                  open.open();
                                                                  return open;
                                                                }};

}  // namespace velmora
