#pragma once

// voipStateProvider: the softphone's current VoIPState, the one record that the shell, the phone tab and the
// call screens read. The call engine is its only writer and replaces the state whole on every change (each
// replacement notifies, VoIPState has no ==); until a call engine runs it stays idle. The root screen follows
// its no-caller-id flag to show the caller-id dialogs and lowers it when they close (clearNoCallerIdError).
//
//   container.listen(voipStateProvider, [](const std::optional<VoIPState>&, const VoIPState& state) { ... });

#include "clientcore/core/calls/voip_state.h"
#include "engine/state/provider_container.h"
#include "engine/state/state_provider.h"

namespace velmora {

inline const engine::StateProvider<VoIPState> voipStateProvider{"voipStateProvider", VoIPState{}};

// Lowers the no-caller-id flag; a state without it is left as it is.
inline void clearNoCallerIdError(engine::ProviderContainer& container) {
  auto& state = container.read(voipStateProvider.notifier());
  if (!state.state().showNoCallerIdError) return;
  state.set(state.state().copyWith({.showNoCallerIdError = false}));
}

}  // namespace velmora
