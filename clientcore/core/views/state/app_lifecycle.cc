/*
 * Stores each new state before emitting, so listeners reading state() see it.
 */
#include "clientcore/core/views/state/app_lifecycle.h"

namespace velmora {

void AppLifecycle::set(AppLifecycleState state) {
  if (state == state_) return;
  state_ = state;
  changes_.emit(state);
}

}  // namespace velmora
