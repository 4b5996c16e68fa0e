#pragma once

// topUpOverCallProvider: true while the user adds credits over a running call. A click on a notification that
// opens the credits during a call sets it; the call layer keeps the call alive under its return-to-call bar
// while it is set, and clears it when the user goes back to the call or the call ends.
//
//   container.read(topUpOverCallProvider.notifier()).set(true);

#include "engine/state/state_provider.h"

namespace velmora {

inline const engine::StateProvider<bool> topUpOverCallProvider{"topUpOverCallProvider", false};

}  // namespace velmora
