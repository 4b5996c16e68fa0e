#include "clientcore/core/auth/post_auth_gate.h"

namespace velmora {

void PostAuthGate::set(PostAuthDestination destination) {
  hold(destination == PostAuthDestination::home ? std::nullopt : std::optional(destination));
}

void PostAuthGate::clear() { hold(std::nullopt); }

void PostAuthGate::hold(std::optional<PostAuthDestination> next) {
  if (next == pending_) return;
  pending_ = next;
  changes_.emit();
}

}  // namespace velmora
