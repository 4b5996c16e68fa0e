#pragma once

// The desktop's time-zone service in the provider container, for the requests that carry the user's zone
// (the assistant chat). The start-up overrides it with the service the platform plugins provided:
//
//   ProviderContainer container({engine::overrideWithValue(localTimeZoneProvider,
//                                                          services.get<LocalTimeZone>())});
//
// Its default is none, a desktop without the service: getLocalIANATimezone() then answers nullopt and the
// requests go without a zone.

#include <memory>

#include "engine/platform/local_time_zone.h"
#include "engine/state/provider.h"

namespace velmora {

inline const engine::Provider<std::shared_ptr<engine::platform::LocalTimeZone>> localTimeZoneProvider{
    "localTimeZoneProvider", [](engine::Ref&) { return std::shared_ptr<engine::platform::LocalTimeZone>(); }};

}  // namespace velmora
