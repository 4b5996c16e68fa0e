#pragma once

// The event stream in the provider container. sseServiceProvider holds the one SSEService of the process,
// made on first read from the session store, the device id, the signed-in flag and the account service
// (whose session resets end the stream's session); it publishes on the live event broadcasts of the same
// container. The start-up reads it early, so that a sign-out is heard from the start; tests point it at
// their fake service through sseServiceSettingsProvider.
//
//   std::shared_ptr<SSEService> events = container.read(sseServiceProvider);
//   events->connect();

#include <memory>
#include <string>

#include "clientcore/core/events/sse_service.h"
#include "engine/state/provider.h"

namespace velmora {

// Where the stream is opened: the API origin followed by "/api/v1"; empty: the build's API base URL.
struct SSEServiceSettings {
  std::string baseUrl{};
};

inline const engine::Provider<std::shared_ptr<const SSEServiceSettings>> sseServiceSettingsProvider{
    "sseServiceSettingsProvider", [](engine::Ref&) { return std::make_shared<const SSEServiceSettings>(); }};

namespace detail {
// The service with everything it references kept alive beside it (and destroyed after it).
std::shared_ptr<SSEService> makeSSEService(engine::Ref& ref);
}  // namespace detail

inline const engine::Provider<std::shared_ptr<SSEService>> sseServiceProvider{"sseServiceProvider",
                                                                              detail::makeSSEService};

}  // namespace velmora
