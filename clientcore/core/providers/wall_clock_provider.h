#pragma once

// The wall clock in the provider container, for the rules that compare the current time with a time the
// service sent (when a number slot opens, when a release happens). Timers themselves run on the engine's
// monotonic clock; only the distance to such a time is read from this one. Tests override it with a clock
// of their own, usually one that follows their FakeClock:
//
//   engine::overrideWithValue(wallClockProvider, WallClock([&] { return start + (fake.now() - origin); }))

#include "clientcore/core/api/call_quote_api.h"
#include "engine/state/provider.h"

namespace velmora {

inline const engine::Provider<WallClock> wallClockProvider{
    "wallClockProvider", [](engine::Ref&) { return WallClock(systemWallClock); }};

}  // namespace velmora
